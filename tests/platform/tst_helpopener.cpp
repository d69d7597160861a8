#include "runtime/platform/HelpOpener.h"
#include "tests/support/ModalAnswerer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using desk::test::ModalAnswerer;

class HelpOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageOfTheTopic_data()
    {
        QTest::addColumn<QStringList>("pages"); // files below the installation folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed")
            << QStringList{"share/cashdesk/help/9.html"} << "share/cashdesk/help/9.html";
        QTest::newRow("beside the program") << QStringList{"bin/help/9.html"} << "bin/help/9.html";
        QTest::newRow("installed first")
            << QStringList{"bin/help/9.html", "share/cashdesk/help/9.html"}
            << "share/cashdesk/help/9.html";
        QTest::newRow("other topics only")
            << QStringList{"share/cashdesk/help/7.html", "bin/help/4.html"} << QString();
    }

    void pageOfTheTopic()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QDir dir(root.path());
        dir.mkpath(QStringLiteral("bin"));
        for (const QString &page : pages) {
            dir.mkpath(QFileInfo(page).path());
            QFile file(dir.filePath(page));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString found = desk::platform::helpPage(9, dir.filePath(QStringLiteral("bin")));
        QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    void missingHelpIsToldCalmly()
    {
        ModalAnswerer answers;
        desk::platform::openHelp(987654);
        QCOMPARE(answers.titles(), QStringList{"Informazione"});
        QCOMPARE(answers.texts(), QStringList{"La guida in linea non è disponibile."});
        QCOMPARE(answers.seen().first().icon, QMessageBox::Information);
    }
};

QTEST_MAIN(HelpOpenerTest)

#include "tst_helpopener.moc"
