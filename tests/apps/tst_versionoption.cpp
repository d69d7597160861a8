// Every built program of the suite answers --version at once, without a display, a menu or the
// aliases, as the package check and the administrator use it.

#include "tests/support/ProgramRun.h"

#include <QtTest>

class VersionOptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programsAnswerVersion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        const QStringList programs =
            QString::fromUtf8(DESK_PROGRAMS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QVERIFY(!programs.isEmpty());
        for (const QString &entry : programs) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            QTest::newRow(qPrintable(name)) << name << entry.section(QLatin1Char('='), 1);
        }
    }
    void programsAnswerVersion()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(variable));
        env.insert(QStringLiteral("DESK_ALIASES"), QStringLiteral("/nonexistent/aliases.ini"));
        const desk::test::ProgramOutcome answered =
            desk::test::runProgram(path, {QStringLiteral("--version")}, env);
        QCOMPARE(answered.exitCode, 0); // -1: it crashed or did not end
        QCOMPARE(answered.out,
                 name + QLatin1Char(' ') + QStringLiteral(DESK_VERSION) + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(VersionOptionTest)

#include "tst_versionoption.moc"
