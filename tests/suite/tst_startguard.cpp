#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/MainFrame.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/frame/StartGuard.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/Database.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "runtime/suite/ProgramCaption.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ShownTitle.h"
#include "tests/support/TempAliases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace desk::suite;
using namespace desk::frame;
using desk::platform::windowTitleExists;
using desk::platform::WindowTitleRegistration;
using desk::test::ModalAnswerer;
using desk::test::shownTitle;
using desk::test::TempAliases;

namespace {

const QString Menu = QString::fromUtf8(MenuTitle);

// Windows of other programs, open while a test runs.
class RunningPrograms
{
public:
    explicit RunningPrograms(const QStringList &titles)
    {
        for (const QString &title : titles)
            m_held.push_back(std::make_unique<WindowTitleRegistration>(title));
    }

private:
    std::vector<std::unique_ptr<WindowTitleRegistration>> m_held;
};

QString refusal(const QString &caption, const QString &running)
{
    return QStringLiteral("Non posso aprire %1. Il programma '%2' è presente in memoria")
        .arg(caption, running);
}

} // namespace

class StartGuardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuLoaded_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("menu open") << QStringList{Menu} << true;
        QTest::newRow("menu closed") << QStringList{} << false;
        QTest::newRow("only siblings") << QStringList{"Incasso Quietanze", "Evidenzia"} << false;
    }
    void menuLoaded()
    {
        QFETCH(QStringList, running);
        QFETCH(bool, loaded);
        const RunningPrograms programs(running);
        ModalAnswerer answers;
        QCOMPARE(desk::frame::menuLoaded(), loaded);
        if (loaded) {
            QCOMPARE(answers.seen().size(), 0);
        } else {
            QCOMPARE(answers.texts(), QStringList{"Il menu MiraBORSA non è stato caricato!"});
            QCOMPARE(answers.titles(), QStringList{"Errore apertura programma"});
            QCOMPARE(answers.seen().first().icon, QMessageBox::Information);
        }
    }

    void startBlocked_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("boxes");

        const QString rowDesk("Operazioni su Colonne");
        QTest::newRow("alone") << rowDesk << QStringList{Menu} << false << QStringList{};
        QTest::newRow("unlisted windows")
            << rowDesk << QStringList{Menu, "Contabilità Generale"} << false << QStringList{};
        QTest::newRow("second copy: one box only")
            << rowDesk << QStringList{rowDesk, "Incasso Quietanze", "Evidenzia"} << true
            << QStringList{"Programma già esistente in memoria"};
        QTest::newRow("two siblings, boxes in table order")
            << rowDesk << QStringList{"Evidenzia", "Incasso Quietanze"} << true
            << QStringList{refusal(rowDesk, "Incasso Quietanze"), refusal(rowDesk, "Evidenzia")};

        const QStringList others{"Incasso con Rendiconto",
                                 "Operazioni su Colonne",
                                 "Giro/Conto Finanziario",
                                 "Incasso Quietanze",
                                 "Evidenzia",
                                 "Quadratura di Cassa",
                                 "Saldo anticipi",
                                 "Archivi di Cassa"};
        QStringList everyBox;
        for (const QString &title : others)
            everyBox << refusal("Incasso con C/C Postale", title);
        QStringList reversed(others.crbegin(), others.crend());
        QTest::newRow("every sibling") << "Incasso con C/C Postale" << reversed << true << everyBox;
        // The tables program changes what the desks read when they start: neither while the other.
        QTest::newRow("tables program beside a desk")
            << "Archivi di Cassa" << QStringList{Menu, rowDesk} << true
            << QStringList{refusal("Archivi di Cassa", rowDesk)};
        QTest::newRow("a desk beside the tables program")
            << rowDesk << QStringList{Menu, "Archivi di Cassa"} << true
            << QStringList{refusal(rowDesk, "Archivi di Cassa")};
    }
    void startBlocked()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, running);
        QFETCH(bool, blocked);
        QFETCH(QStringList, boxes);
        const RunningPrograms programs(running);
        ModalAnswerer answers;
        QCOMPARE(desk::frame::startBlocked(caption), blocked);
        QCOMPARE(answers.texts(), boxes);
        for (const QString &title : answers.titles())
            QCOMPARE(title, QString("Errore apertura programma"));
    }

    // Which program opens beside which: the desk programs, which compose in the work tables,
    // exclude each other; the journal and the closing open beside any, and any beside them; a
    // second copy of any is refused.
    void opensBesideWhich_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QStringList>("boxes");
        const ProgramInfo programs[] = {RowDesk, SlipDesk, StubDesk, CloseDesk, JournalDesk};
        // One line per program started, one letter per program running, in the same order:
        // C a second copy, X refused beside it, . opens.
        const char *beside[] = {
            "CXX..", // rowdesk
            "XCX..", // slipdesk
            "XXC..", // stubdesk
            "...C.", // closedesk
            "....C", // journaldesk
        };
        for (int start = 0; start < 5; ++start) {
            for (int open = 0; open < 5; ++open) {
                const QString caption = QString::fromUtf8(programs[start].caption);
                const QString running = QString::fromUtf8(programs[open].caption);
                QStringList boxes;
                if (beside[start][open] == 'C')
                    boxes << QStringLiteral("Programma già esistente in memoria");
                else if (beside[start][open] == 'X')
                    boxes << refusal(caption, running);
                QTest::addRow("%s beside %s", programs[start].name, programs[open].name)
                    << caption << running << boxes;
            }
        }
    }
    void opensBesideWhich()
    {
        QFETCH(QString, caption);
        QFETCH(QString, running);
        QFETCH(QStringList, boxes);
        const RunningPrograms programs({Menu, running});
        ModalAnswerer answers;
        QCOMPARE(desk::frame::startBlocked(caption), !boxes.isEmpty());
        QCOMPARE(answers.texts(), boxes);
    }

    // The journal opens in the middle of a registration, every desk program open at once.
    void journalOpensBesideEveryDeskProgram()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu, QString::fromUtf8(RowDesk.caption),
                                        QString::fromUtf8(SlipDesk.caption),
                                        QString::fromUtf8(StubDesk.caption)});
        ModalAnswerer answers;
        bool created = false;
        const int code = runProgram(JournalDesk, [&] {
            created = true;
            ProgramParts parts{std::make_unique<QObject>(), std::make_unique<QWidget>()};
            QTimer::singleShot(0, parts.mainForm.get(), &QWidget::close);
            return parts;
        });
        QCOMPARE(code, 0);
        QVERIFY(created);
        QCOMPARE(answers.texts(), QStringList{});
    }

    void refusedStartCreatesNothing_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<bool>("agency");
        QTest::addColumn<double>("euroRate");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("menu closed, siblings open")
            << QStringList{"Incasso Quietanze", "Evidenzia"} << true << 1936.27
            << QStringList{"Il menu MiraBORSA non è stato caricato!"};
        QTest::newRow("sibling open") << QStringList{Menu, "Evidenzia"} << true << 1936.27
                                      << QStringList{refusal("Operazioni su Colonne", "Evidenzia")};
        QTest::newRow("no agency record")
            << QStringList{Menu} << false << 0.0
            << QStringList{"Manca l'intestazione dell'agenzia (tabella IntestazioneAgenzia): il "
                           "programma non può essere avviato."};
        QTest::newRow("no Euro rate")
            << QStringList{Menu} << true << 0.0
            << QStringList{"Il valore dell'Euro nell'intestazione dell'agenzia deve essere "
                           "maggiore di zero: il programma non può essere avviato."};
    }
    void refusedStartCreatesNothing()
    {
        QFETCH(QStringList, running);
        QFETCH(bool, agency);
        QFETCH(double, euroRate);
        QFETCH(QStringList, boxes);
        TempAliases aliases;
        if (agency) {
            aliases.addAgency();
            aliases.exec(
                desk::store::FondoDat,
                QStringLiteral("UPDATE IntestazioneAgenzia SET ValoreEuro = %1").arg(euroRate));
        }
        const RunningPrograms programs(running);
        ModalAnswerer answers;
        bool created = false;
        const int code = runProgram(RowDesk, [&] {
            created = true;
            return ProgramParts{};
        });
        QCOMPARE(code, 0);
        QVERIFY(!created);
        QCOMPARE(answers.texts(), boxes);
        QVERIFY(!windowTitleExists(RowDesk.caption));
    }

    void startedProgramHoldsItsTitleWhileItRuns()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu});
        bool heldWhileRunning = false;
        QString caption;
        const int code = runProgram(SlipDesk, [&] {
            ProgramParts parts{std::make_unique<QObject>(), std::make_unique<QWidget>()};
            QWidget *form = parts.mainForm.get();
            QTimer::singleShot(0, form, [&, form] {
                heldWhileRunning = windowTitleExists(SlipDesk.caption);
                caption = programCaption();
                form->close();
            });
            return parts;
        });
        QCOMPARE(code, 0);
        QVERIFY(heldWhileRunning);
        QCOMPARE(caption, QString("Incasso Quietanze"));
        QVERIFY(!windowTitleExists(SlipDesk.caption));
    }

    // The window system shows each window's own caption: nothing of the program is appended.
    void windowsShowTheirOwnTitles()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu});
        ModalAnswerer answers;
        QStringList shown;
        const auto record = [&shown](QWidget *box) {
            shown << shownTitle(box);
            ModalAnswerer::pressKey(box, Qt::Key_Return);
        };
        answers.then(record).then(record);
        const int code = runProgram(RowDesk, [&] {
            ProgramParts parts{std::make_unique<QObject>(), std::make_unique<QWidget>()};
            QWidget *form = parts.mainForm.get();
            form->setWindowTitle(QString::fromUtf8(RowDesk.caption));
            QTimer::singleShot(0, form, [&, form] {
                shown << shownTitle(form);
                showWarning(QStringLiteral("Attenzione al totale"));
                showMessage(QStringLiteral("Data non valida"));
                form->close();
            });
            return parts;
        });
        QCOMPARE(code, 0);
        QCOMPARE(shown,
                 (QStringList{"Operazioni su Colonne", "Attenzione", "Operazioni su Colonne"}));
    }

    // The first start of the day copies the books into the backup folder while the program runs.
    // A program closed during the copy stops it: no file under the copy's name nor beside it,
    // the books whole, no failure recorded; the next start takes it, and a later start of the
    // same day takes no other.
    void dayCopyStopsWithTheProgramAndIsTakenAgain()
    {
        TempAliases aliases;
        aliases.addAgency();
        // Books of some size, so that the copy takes many steps.
        aliases.exec(desk::store::FondoDat,
                     QStringLiteral("CREATE TABLE Zavorra AS WITH RECURSIVE n(i) AS (SELECT 1 "
                                    "UNION ALL SELECT i + 1 FROM n WHERE i < 16000) SELECT i, "
                                    "randomblob(4000) AS dati FROM n"));
        const RunningPrograms programs({Menu});
        const QDir copies(aliases.folder() + QStringLiteral("/copie"));
        const QString today =
            QStringLiteral("FondoDat-%1.sqlite").arg(QDate::currentDate().toString(Qt::ISODate));
        // Runs the program until until() holds (checked every few milliseconds).
        const auto runUntil = [](const std::function<bool()> &until) {
            bool held = false;
            const int code = runProgram(SlipDesk, [&] {
                ProgramParts parts{std::make_unique<QObject>(), std::make_unique<QWidget>()};
                QWidget *shown = parts.mainForm.get();
                auto *poll = new QTimer(shown);
                QObject::connect(poll, &QTimer::timeout, shown, [&, shown] {
                    if (until()) {
                        held = true;
                        shown->close();
                    }
                });
                poll->start(2);
                QTimer::singleShot(60000, shown, &QWidget::close);
                return parts;
            });
            return code == 0 && held;
        };
        const auto copyUnderWay = [&copies] {
            return !copies.entryList({QStringLiteral("*.parziale")}, QDir::Files | QDir::Hidden)
                        .isEmpty();
        };
        QVERIFY(runUntil(copyUnderWay));
        QCOMPARE(copies.entryList(QDir::Files | QDir::Hidden), QStringList{});
        const desk::store::CopyRecord record(
            desk::store::AliasSettings::read(desk::store::FondoDat));
        QVERIFY2(!record.statusLine().startsWith(QLatin1String("Attenzione: la copia giornaliera")),
                 qPrintable(record.statusLine()));
        desk::store::Database::closeAll();
        {
            QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                           QStringLiteral("archivio-intero"));
            books.setDatabaseName(aliases.folder() + QStringLiteral("/FondoDat.sqlite"));
            QVERIFY(books.open());
            QSqlQuery check(QStringLiteral("PRAGMA quick_check"), books);
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("archivio-intero"));

        QVERIFY(runUntil([&copies, &today] { return copies.exists(today); }));
        QVERIFY(runUntil([] { return true; }));
        QCOMPARE(copies.entryList(QDir::Files | QDir::Hidden), QStringList{today});
        {
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QStringLiteral("copia-del-giorno"));
            copy.setDatabaseName(copies.filePath(today));
            QVERIFY(copy.open());
            QSqlQuery agency(QStringLiteral("SELECT COUNT(*) FROM IntestazioneAgenzia"), copy);
            QVERIFY(agency.next());
            QCOMPARE(agency.value(0).toInt(), 1);
            QSqlQuery ballast(QStringLiteral("SELECT COUNT(*) FROM Zavorra"), copy);
            QVERIFY(ballast.next());
            QCOMPARE(ballast.value(0).toInt(), 16000);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copia-del-giorno"));
    }

    // After the day's copy the program has deskadmin prove it restores, while the operator
    // works; the record says so, for the menu. What a killed restore left beside the books goes
    // at the start, what a restore at work holds stays.
    void firstStartOfTheDayProvesItsCopy()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu});
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QString host = desk::store::scratchMark().section(QLatin1Char('-'), 1);
        const QDir books(aliases.folder());
        const QString left = QStringLiteral(".ripristino-%1-%2-abcdef").arg(gone).arg(host);
        const QString working =
            QStringLiteral(".ripristino-%1-abcdef").arg(desk::store::scratchMark());
        QVERIFY(books.mkdir(left) && books.mkdir(working));
        const desk::store::CopyRecord record(
            desk::store::AliasSettings::read(desk::store::FondoDat));
        const int code = runProgram(SlipDesk, [&] {
            ProgramParts parts{std::make_unique<QObject>(), std::make_unique<QWidget>()};
            QWidget *shown = parts.mainForm.get();
            auto *poll = new QTimer(shown);
            QObject::connect(poll, &QTimer::timeout, shown, [&record, shown] {
                if (record.read().verifiedAt.isValid())
                    shown->close();
            });
            poll->start(20);
            QTimer::singleShot(120000, shown, &QWidget::close);
            return parts;
        });
        QCOMPARE(code, 0);
        const desk::store::CopyRecord::State state = record.read();
        QVERIFY(state.verifiedAt.isValid());
        QVERIFY2(state.restores, qPrintable(state.verifyFailure));
        QCOMPARE(
            state.verifiedCopy,
            QStringLiteral("FondoDat-%1.sqlite").arg(QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY2(record.statusLine().startsWith(QLatin1String("Ultima copia verificata: ")),
                 qPrintable(record.statusLine()));
        QVERIFY(!books.exists(left));
        QVERIFY(books.exists(working));
    }

    // A daily copy that cannot be written does not stop the program: the status bar says so.
    void failedDailyCopyIsShownInTheStatusBar()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu});
        QFile blocking(aliases.folder() + QStringLiteral("/copie"));
        QVERIFY(blocking.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocking.close();
        QString notice;
        const int code = runProgram(SlipDesk, [&] {
            auto frame = std::make_unique<MainFrame>(SlipDesk);
            MainFrame *shown = frame.get();
            auto *poll = new QTimer(shown);
            QObject::connect(poll, &QTimer::timeout, shown, [&, shown] {
                notice = shown->deskStatusBar()->notice();
                if (!notice.isEmpty())
                    shown->close();
            });
            poll->start(10);
            return ProgramParts{std::make_unique<QObject>(), std::move(frame)};
        });
        QCOMPARE(code, 0);
        QVERIFY2(notice.startsWith(QLatin1String("Copia giornaliera: Impossibile creare la "
                                                 "cartella delle copie")),
                 qPrintable(notice));
        QVERIFY(notice.endsWith(QLatin1String("Avvisare l'amministratore.")));
        // The menu's status bar keeps saying it until a copy is taken.
        const QString kept =
            desk::store::CopyRecord(desk::store::AliasSettings::read(desk::store::FondoDat))
                .statusLine();
        QVERIFY2(kept.startsWith(QLatin1String("Attenzione: la copia giornaliera del ")) &&
                     kept.contains(QLatin1String("Impossibile creare la cartella delle copie")),
                 qPrintable(kept));
    }

    void errorWhileStartingIsShown()
    {
        TempAliases aliases;
        aliases.addAgency();
        const RunningPrograms programs({Menu});
        ModalAnswerer answers;
        const int code = runProgram(StubDesk, []() -> ProgramParts {
            throw desk::store::StoreError(QStringLiteral("Tabella CassettoTmp mancante"));
        });
        QCOMPARE(code, 1);
        QCOMPARE(answers.texts(), QStringList{"Tabella CassettoTmp mancante"});
        QCOMPARE(answers.titles(), QStringList{"Incasso con C/C Postale"});
        QCOMPARE(answers.seen().first().icon, QMessageBox::Critical);
    }
};

int main(int argc, char **argv)
{
    // Window titles are per user: a folder of our own keeps the suite's real programs and other
    // tests out of the guard's sight.
    QTemporaryDir endpoints;
    qputenv("TMPDIR", endpoints.path().toLocal8Bit());
    DeskApplication app(argc, argv);
    StartGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startguard.moc"
