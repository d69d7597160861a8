#include "runtime/platform/WindowTitleRegistry.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifndef Q_OS_WIN
using desk::platform::titleEndpointName;
#endif
using desk::platform::windowTitleExists;
using desk::platform::WindowTitleRegistration;

namespace {

// Child mode: holds a title until it is killed.
int holdTitle(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const WindowTitleRegistration registration(QString::fromUtf8(argv[2]));
    std::puts(registration.isActive() ? "ready" : "refused");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class WindowTitlesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registrationHoldsItsTitleForItsLife_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("menu") << "MiraBorsa - Menu Generale";
        QTest::newRow("slash in title") << "Giro/Conto Finanziario";
        QTest::newRow("accents") << "Città è già";
    }

    void registrationHoldsItsTitleForItsLife()
    {
        QFETCH(QString, title);
        QVERIFY(!windowTitleExists(title));
        {
            const WindowTitleRegistration registration(title);
            QVERIFY(registration.isActive());
            QVERIFY(windowTitleExists(title));
            QVERIFY(!windowTitleExists(title + QStringLiteral(" 2")));
            QVERIFY(!windowTitleExists(title.toUpper()));
        }
        QVERIFY(!windowTitleExists(title));
    }

    void liveTitleIsNotTakenOver()
    {
        const QString title = QStringLiteral("Incasso Quietanze");
        const WindowTitleRegistration first(title);
        {
            const WindowTitleRegistration second(title);
            QVERIFY(!second.isActive());
        }
        QVERIFY(windowTitleExists(title)); // the refused second one removed nothing
    }

#ifndef Q_OS_WIN // a killed program's window goes with it on Windows
    void killedHolderNeverBlocks()
    {
        const QString title = QStringLiteral("Operazioni su Colonne");
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-title"), title});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("ready"));
        QVERIFY(windowTitleExists(title)); // seen from another process

        holder.kill(); // SIGKILL: no chance to clean up
        QVERIFY(holder.waitForFinished(10000));

        // The socket is still there, but nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(titleEndpointName(title));
        QVERIFY(!probe.waitForConnected(1000));
        QCOMPARE(probe.error(), QLocalSocket::ConnectionRefusedError);

        QVERIFY(!windowTitleExists(title));
        const WindowTitleRegistration again(title);
        QVERIFY(again.isActive());
        QVERIFY(windowTitleExists(title));
    }
#endif
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold-title") == 0)
        return holdTitle(argc, argv);
    // Titles are per user: a folder of our own keeps this run apart from programs of the suite
    // and from other tests running meanwhile.
    QTemporaryDir endpoints;
    qputenv("TMPDIR", endpoints.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    WindowTitlesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtitles.moc"
