// The suite menu on temporary aliases, with a folder of stand-in programs and a launcher that
// records what the menu starts instead of starting it.

#include "menu/MenuWindow.h"

#include "runtime/frame/DeskApplication.h"
#include "runtime/platform/HelpWindow.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using desk::menu::MenuWindow;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

// A folder holding executable files named after the given programs.
class ProgramFolder
{
public:
    // Writes one small file per name into the temporary folder. An empty list leaves the folder
    // empty, which is how most tests get a menu with none of its programs installed.
    explicit ProgramFolder(const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(m_dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\n");
            // The owner's execute bit is added to the permissions the file already has, so on Unix
            // it stays readable and writable and also counts as executable.
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
    }
    QString path() const { return m_dir.path(); }
    QString program(const QString &name) const { return m_dir.filePath(name); }

private:
    // The folder is deleted with this object, so it has to outlive the menu that was given its
    // path. The tests declare it before the menu for that reason.
    QTemporaryDir m_dir;
};

// Looks the label up by object name among the menu's children. The name must belong to an existing
// QLabel, since findChild gives null for an unknown one.
QString labelText(const MenuWindow &menu, const char *name)
{
    return menu.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// The menu back in front, after another window was.
void comeBackTo(MenuWindow &menu)
{
    // The menu has to lose the activation before it can gain it again, so a second window takes
    // the front first. It is destroyed on return. A QVERIFY that fails here leaves only this
    // helper: the failure is recorded and the calling test goes on.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    menu.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
}

} // namespace

// Qt Test runs each private slot as a case, once per row where a _data slot exists. Every case has
// its books and alias settings in place before it constructs the MenuWindow, because the texts are
// checked as soon as the menu exists.
class DeskMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheAgencyDeskAndDate_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("cashDesk");
        // The rows differ in both desk number and date, so a menu that showed a fixed desk or the
        // same date for every desk would fail one of them.
        QTest::newRow("desk 1, agency's working date") << 1 << "Cassa 1 - 14/12/2024";
        QTest::newRow("desk 9, its own date") << 9 << "Cassa 9 - 09/12/2024";
    }
    void showsTheAgencyDeskAndDate()
    {
        QFETCH(int, desk);
        QFETCH(QString, cashDesk);
        TempAliases aliases;
        aliases.addAgency(desk);
        const ProgramFolder programs({});
        MenuWindow menu(programs.path());
        QCOMPARE(menu.windowTitle(), QString("MiraBorsa - Menu Generale"));
        QCOMPARE(labelText(menu, "LbAgenzia"), QString("AGENZIA DI PROVA"));
        QCOMPARE(labelText(menu, "LbCassa"), cashDesk);
    }

    // F1 opens the menu's own page, which leads to each program's.
    void f1OpensTheMenusHelp()
    {
        TempAliases aliases;
        aliases.addAgency();
        const ProgramFolder programs({});
        MenuWindow menu(programs.path());
        menu.show();
        menu.activateWindow();
        // The key press is sent only once the window is active, since Qt matches shortcuts against
        // the active window.
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QTest::keyClick(&menu, Qt::Key_F1);
        // The help window is searched for among the menu's descendants, so it must be created with
        // the menu as its parent for this test to find it.
        auto *help = menu.findChild<desk::platform::HelpWindow *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source(), desk::platform::HelpWindow::namedPage("menu.html"));
        QCOMPARE(help->windowTitle(), QString("Guida in linea - Menu Generale"));
        // The loop runs over the suite's own program table, so a program added there without a
        // link in the menu's page fails here, with its name as the message.
        for (const desk::suite::ProgramInfo &program : desk::suite::SuitePrograms)
            QVERIFY2(help->browser()->toHtml().contains(
                         QStringLiteral("%1.html").arg(program.helpTopic)),
                     program.name);
    }

    void workingDateIsReadAgainOnReturn()
    {
        TempAliases aliases;
        aliases.addAgency();
        const ProgramFolder programs({});
        MenuWindow menu(programs.path());
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // The date is changed in the table behind the menu's back while the window is already
        // open. The label can show 16/12/2024 only if the menu reads the table again.
        aliases.exec(desk::store::FondoDat,
                     "UPDATE IntestazioneAgenzia SET DataDiLavoro = '2024-12-16'");
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QCOMPARE(labelText(menu, "LbCassa"), QString("Cassa 1 - 16/12/2024"));
    }

    // The status bar says whether the latest copy was proved to restore; a daily copy that
    // failed is warned of at every return until a copy is taken again.
    void statusBarTellsWhatBecameOfTheCopies()
    {
        TempAliases aliases;
        aliases.addAgency();
        // The same alias settings serve the record, the backup and the search for the latest copy,
        // so all three speak of the same books.
        const auto books = desk::store::AliasSettings::read(desk::store::FondoDat);
        desk::store::CopyRecord record(books);
        const ProgramFolder programs({});
        MenuWindow menu(programs.path());
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // Nothing has been recorded about any copy at this point, and the menu shows that as an
        // unverified copy rather than as an empty label.
        QCOMPARE(labelText(menu, "LbCopie"),
                 QString("Attenzione: l'ultima copia non è stata verificata"));

        QVERIFY(desk::store::DailyBackup(books).takeFor(QDate::currentDate()));
        const QFileInfo copy(desk::store::CopyRecord::latestCopy(books));
        // The outcome of the verification is written by the test itself, for the copy just made,
        // which is identified by its file name and modification time. True with an empty reason
        // stands for a copy that restores.
        record.verified(copy.fileName(), copy.lastModified(), true, QString());
        comeBackTo(menu);
        const QString verified = QStringLiteral("Ultima copia verificata: ") +
                                 QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm");
        // The fixed text takes 25 characters and the date 10, so the first 35 are compared and the
        // time is left out: the minute may change between the record and the check.
        QCOMPARE(labelText(menu, "LbCopie").left(35), verified.left(35));

        // The verification recorded above is still there, so this also checks that a failed daily
        // copy takes precedence over it on the label.
        record.copyFailed("Impossibile creare la cartella delle copie");
        // Two returns show that the warning is not used up by being displayed once.
        for (int back = 0; back < 2; ++back) {
            comeBackTo(menu);
            QVERIFY2(
                labelText(menu, "LbCopie").startsWith("Attenzione: la copia giornaliera del ") &&
                    labelText(menu, "LbCopie")
                        .endsWith("non è riuscita: Impossibile creare la cartella delle "
                                  "copie"),
                qPrintable(labelText(menu, "LbCopie")));
        }
        // Taking a copy clears the failure only. The verification recorded earlier was not
        // touched, so its text comes back.
        record.copyTaken();
        comeBackTo(menu);
        QVERIFY(labelText(menu, "LbCopie").startsWith("Ultima copia verificata: "));

        // The same copy is now recorded as not restorable, and the reason given here must end the
        // label's text.
        record.verified(copy.fileName(), copy.lastModified(), false, "la copia è danneggiata");
        comeBackTo(menu);
        QVERIFY2(
            labelText(menu, "LbCopie")
                    .startsWith("Attenzione: l'ultima copia non si ripristina (verificata il ") &&
                labelText(menu, "LbCopie").endsWith("): la copia è danneggiata"),
            qPrintable(labelText(menu, "LbCopie")));
    }

    // The menu, open all day beside the programs, takes the day's copy once it has painted, and
    // again when it is back in front without it (a program closed during the copy stopped it).
    void menuKeepsTheDayCopy()
    {
        TempAliases aliases;
        aliases.addAgency();
        // The path is worked out beforehand so that the test can watch for the file itself,
        // independently of what the menu says.
        const QString today =
            desk::store::DailyBackup(desk::store::AliasSettings::read(desk::store::FondoDat))
                .fileOf(QDate::currentDate());
        const ProgramFolder programs({});
        {
            MenuWindow menu(programs.path());
            // Asked for before show(), because the copy is taken after the window has painted.
            menu.keepDailyCopy();
            menu.show();
            // The macro keeps the event loop running while it polls, for up to 20 seconds, so the
            // menu can paint and do its work meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(today), 20000);
            // Once taken and proved to restore, the copy's line says so.
            QTRY_VERIFY_WITH_TIMEOUT(
                labelText(menu, "LbCopie").startsWith(QStringLiteral("Ultima copia verificata")),
                20000);
            QVERIFY(QFile::remove(today));
            // One return may not be enough for the copy to appear, so the return is repeated up to
            // 200 times with 50 ms of event processing each, which allows at least 10 seconds. The
            // loop ends as soon as the file exists.
            for (int back = 0; back < 200 && !QFileInfo::exists(today); ++back) {
                comeBackTo(menu);
                QTest::qWait(50);
            }
            QVERIFY(QFileInfo::exists(today));
        }
        // A menu that does not keep the copy (as here, in the other cases) takes none.
        QVERIFY(QFile::remove(today));
        // The first menu was destroyed at the end of its block, so a copy appearing from here on
        // could come only from this one.
        MenuWindow menu(programs.path());
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        comeBackTo(menu);
        // The absence of a file can be checked only after giving it time to appear, so events run
        // for 200 ms first.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(today));
    }

    void withoutTablesTheMenuSaysWhatToDo()
    {
        QTemporaryDir empty;
        const QString ini = empty.filePath("aliases.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both aliases point to the same empty folder: arg() replaces every %1 in the text with
        // the one path.
        file.write(QStringLiteral("[FondoDat]\nPATH=%1\n[FondoDatLocale]\nPATH=%1\n")
                       .arg(empty.path())
                       .toUtf8());
        file.close();
        // Connections are closed before DESK_ALIASES changes, so that none opened on an earlier
        // case's books is used with the new settings.
        desk::store::Database::closeAll();
        qputenv("DESK_ALIASES", ini.toLocal8Bit());
        const ProgramFolder programs({});
        // In place before the menu is constructed, so that a message box raised by the constructor
        // would be recorded. The check that none was seen proves that the label alone carries the
        // news.
        ModalAnswerer answers;
        MenuWindow menu(programs.path());
        QCOMPARE(labelText(menu, "LbAgenzia"),
                 QString("Agenzia non configurata: eseguire \"deskadmin setup\""));
        QCOMPARE(labelText(menu, "LbCassa"), QString());
        QCOMPARE(answers.seen().size(), 0);
        // Closed while the temporary folder still exists, since it is removed when this function
        // returns.
        desk::store::Database::closeAll();
    }

    // Books the engine cannot open (a full disk, a lost server, a file it cannot read): the
    // menu says why, rather than sending the operator to make books that are there.
    void unreadableBooksAreNamed()
    {
        QTemporaryDir place;
        // A folder takes the place of the database file. Something of that name exists, but it
        // cannot be opened as a database, which sets this case apart from missing books.
        QVERIFY(QDir(place.path()).mkpath("FondoDat.sqlite"));
        const QString ini = place.filePath("aliases.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[FondoDat]\nPATH=%1\n[FondoDatLocale]\nPATH=%1\n")
                       .arg(place.path())
                       .toUtf8());
        file.close();
        desk::store::Database::closeAll();
        qputenv("DESK_ALIASES", ini.toLocal8Bit());
        const ProgramFolder programs({});
        ModalAnswerer answers;
        MenuWindow menu(programs.path());
        const QString shown = labelText(menu, "LbAgenzia");
        // The text must give the failure, name the alias concerned and leave out the setup
        // command, which belongs to the case without tables.
        QVERIFY2(shown.startsWith("Archivio dell'agenzia non raggiungibile: ") &&
                     shown.contains("FondoDat") && !shown.contains("deskadmin setup"),
                 qPrintable(shown));
        QCOMPARE(answers.seen().size(), 0);
        desk::store::Database::closeAll();
    }

    // Books made by deskadmin init and no agency record yet: the agency enters its own in the
    // tables program; "deskadmin setup" would fill its books with the demo agency.
    void withoutTheAgencyRecordTheMenuNamesTheTables()
    {
        // Without addAgency() the aliases have their tables but no agency record.
        TempAliases aliases;
        const ProgramFolder programs({});
        ModalAnswerer answers;
        MenuWindow menu(programs.path());
        QCOMPARE(labelText(menu, "LbAgenzia"),
                 QString("Agenzia non configurata: inserire l'intestazione dell'agenzia in "
                         "\"6 - Archivi di Cassa\" (F2)"));
        QCOMPARE(answers.seen().size(), 0);
    }

    // Keys 1 to 6 and the buttons start the programs in the menu's order; a program that is
    // not installed has its button off and its key does nothing.
    void keysAndButtonsStartThePrograms_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("press"); // a digit key, or the name of a button to click
        QTest::addColumn<QString>("started");
        const QStringList all{"rowdesk",   "slipdesk",    "stubdesk",
                              "closedesk", "journaldesk", "tabledesk"};
        QTest::newRow("key 1") << all << "1"
                               << "rowdesk";
        QTest::newRow("key 2") << all << "2"
                               << "slipdesk";
        QTest::newRow("key 3") << all << "3"
                               << "stubdesk";
        QTest::newRow("button") << all << "slipdesk"
                                << "slipdesk";
        // Only rowdesk is installed, so key 2 belongs to a button that is off and nothing may be
        // started.
        QTest::newRow("key of a missing program") << QStringList{"rowdesk"} << "2"
                                                  << "";
        QTest::newRow("key 4") << all << "4"
                               << "closedesk";
        QTest::newRow("key 5") << all << "5"
                               << "journaldesk";
        QTest::newRow("journal's button") << all << "journaldesk"
                                          << "journaldesk";
        QTest::newRow("key 6") << all << "6"
                               << "tabledesk";
        QTest::newRow("other key") << all << "7"
                                   << "";
    }
    void keysAndButtonsStartThePrograms()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, press);
        QFETCH(QString, started);
        TempAliases aliases;
        aliases.addAgency();
        const ProgramFolder programs(installed);
        // Declared before the menu, whose launcher writes to it by reference.
        QStringList launched;
        MenuWindow menu(programs.path(), [&launched](const QString &path) {
            launched << path;
            return true;
        });
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        // Every button is checked against the installed list, so a missing program must not switch
        // off the others.
        for (const QString &name : QStringList{"rowdesk", "slipdesk", "stubdesk", "closedesk",
                                               "journaldesk", "tabledesk"})
            QCOMPARE(menu.findChild<QPushButton *>(name)->isEnabled(), installed.contains(name));
        QCOMPARE(menu.findChild<QPushButton *>("journaldesk")->text(),
                 QString("5 - Giornale di Cassa"));
        QCOMPARE(menu.findChild<QPushButton *>("tabledesk")->text(),
                 QString("6 - Archivi di Cassa"));

        // One character is sent as a key, anything longer is taken as a button's object name. For
        // instance "4" presses the key, while "journaldesk" clicks the button.
        if (press.size() == 1)
            QTest::keyClick(&menu, press.at(0).toLatin1());
        else
            menu.findChild<QPushButton *>(press)->click();
        // The whole list is compared, so starting a program twice fails as well as starting the
        // wrong one. Key 4 must give exactly the path of closedesk in the folder.
        QCOMPARE(launched,
                 started.isEmpty() ? QStringList{} : QStringList{programs.program(started)});
    }

    void programThatDoesNotStartIsTold()
    {
        TempAliases aliases;
        aliases.addAgency();
        const ProgramFolder programs({"rowdesk"});
        // The program's file is there, so its key works, but the launcher reports that the start
        // failed.
        MenuWindow menu(programs.path(), [](const QString &) { return false; });
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        // The answerer has to exist before the key is pressed: the message box is modal, and the
        // key press would not return until something closed it.
        ModalAnswerer answers;
        QTest::keyClick(&menu, '1');
        QCOMPARE(answers.texts(),
                 QStringList{"Impossibile avviare il programma 'Operazioni su Colonne'."});
        QCOMPARE(answers.titles(), QStringList{"Attenzione"});
    }
};

int main(int argc, char **argv)
{
    // The application object comes first, since no widget can be created without one.
    desk::frame::DeskApplication app(argc, argv);
    DeskMenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deskmenu.moc"
