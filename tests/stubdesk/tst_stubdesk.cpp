// stubdesk driven with the keyboard, the way an operator works, with the results read back from
// the shared tables.

#include "StubDeskFixture.h"

#include "runtime/frame/StatusBar.h"
#include "runtime/platform/HelpWindow.h"
#include "runtime/store/Database.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/HelpPages.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SharedTables.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace desk::store;
using desk::test::Bill;
using desk::test::countRows;
using desk::test::deskOneCounter;
using desk::test::fieldsNotOnWindow;
using desk::test::firstValue;
using desk::test::helpPageText;
using desk::test::ModalAnswerer;
using desk::test::StubDeskFixture;
using desk::test::TempAliases;
using Engine = desk::test::TempAliases::Engine;

namespace {

const QString NoPostalAccount = QStringLiteral(
    "Non risulta nessun C/C Postale nell'archivio Banche!!!\nOperazione abortita!!!");

// "I 40 IORD": outcome, amount and column of one bill of branch "00".
QList<Bill> bills(const QStringList &lines)
{
    QList<Bill> result;
    int number = 1;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        result.append({QStringLiteral("00"),
                       QStringLiteral("%1").arg(number++, 10, 10, QLatin1Char('0')),
                       parts[1].toDouble(), parts[0], parts[2]});
    }
    return result;
}

QString focusName(StubDeskFixture &f)
{
    QWidget *w = f.focused();
    return w ? w->objectName() : QString();
}

} // namespace

class StubDeskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasonIsAlwaysThePostalOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty gives MO32") << ""
                                          << "MO32"
                                          << "INCASSO CON C/C POSTALE"
                                          << "collectionDateBox";
        QTest::newRow("MO32 passes") << "MO32"
                                     << "MO32"
                                     << ""
                                     << "collectionDateBox";
        QTest::newRow("MO30 wiped") << "MO30"
                                    << ""
                                    << ""
                                    << "causaleBox";
        QTest::newRow("lower case wiped") << "xx"
                                          << ""
                                          << ""
                                          << "causaleBox";
    }
    void reasonIsAlwaysThePostalOne()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(QString, description);
        QFETCH(QString, focus);
        StubDeskFixture f;
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.text("registrationDateLabel"), QString("14/12/2024"));
        QCOMPARE(f.text("squaringLabel"), QString("0,00")); // in the form of every amount shown
        f.typeAndTab(typed);
        QCOMPARE(f.text("causaleBox"), reason);
        QCOMPARE(f.dm().header().fieldByName("CausaleMastrino").asString(), reason);
        QCOMPARE(f.text("causaleDescriptionBox"), description);
        QCOMPARE(focusName(f), focus);
        if (reason.isEmpty()) { // leaving the wiped box again gives the postal reason
            f.typeAndTab(QString());
            QCOMPARE(f.text("causaleBox"), QString("MO32"));
            QCOMPARE(focusName(f), QString("collectionDateBox"));
        }
    }

    void collectionDateIsCompletedAndLeadsToThePolicy_data()
    {
        const QDate today = QDate::currentDate();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("proposed") << "" << QDate(2024, 12, 14) << QStringList{};
        QTest::newRow("day of this month")
            << "5" << QDate(today.year(), today.month(), 5) << QStringList{};
        QTest::newRow("impossible") << "3213" << today << QStringList{"Data non valida"};
    }
    void collectionDateIsCompletedAndLeadsToThePolicy()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QStringList, messages);
        StubDeskFixture f;
        f.typeAndTab(QString());
        QCOMPARE(f.text("collectionDateBox"),
                 QString("14/12/2024")); // the registration date proposed
        ModalAnswerer answers;
        f.typeAndTab(typed);
        QCOMPARE(answers.texts(), messages);
        QCOMPARE(f.text("collectionDateBox"), date.toString("dd/MM/yyyy"));
        QCOMPARE(focusName(f), QString("payerBox"));
        QCOMPARE(
            f.text("Legenda"),
            QString("F2 = Termina - F3 = Modifica riga - F5 = Cancella riga - ESC = Abbandona"));
    }

    void policyNumberTakesTheNumericKeysOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters and blanks refused") << "12 ab3"
                                                    << "123";
        QTest::newRow("one minus") << "1-2-3"
                                   << "1-23";
        QTest::newRow("point becomes the separator once") << "1.2.3"
                                                          << "1,23";
        QTest::newRow("one separator") << "1,2.3"
                                       << "1,23";
    }
    void policyNumberTakesTheNumericKeysOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        StubDeskFixture f;
        f.typePolicy("ROSSI MARIO", typed);
        QCOMPARE(focusName(f), QString("policyNumberBox"));
        QCOMPARE(f.text("policyNumberBox"), shown);
    }

    void closingListWithoutNumberDropsTheRow()
    {
        StubDeskFixture f;
        f.typePolicy("ROSSI MARIO", QString());
        f.key(Qt::Key_F2);
        QCOMPARE(f.text("payerBox"), QString()); // the row being typed is dropped
        f.key(Qt::Key_Tab);
        QCOMPARE(f.billWindowsOpened(), 0);
        QCOMPARE(countRows("PolizzeTmp"), 0);
        QCOMPARE(countRows("Movimenti"), 0);
    }

    // The keys that end a collection, on a fresh screen and after the registration was thrown
    // away: with no bill nothing is posted, the number stays.
    void emptyCollectionIsNotPosted_data()
    {
        QTest::addColumn<bool>("abandonedFirst");
        QTest::newRow("fresh screen") << false;
        QTest::newRow("after ESC") << true;
    }
    void emptyCollectionIsNotPosted()
    {
        QFETCH(bool, abandonedFirst);
        StubDeskFixture f;
        ModalAnswerer answers;
        const auto closeEmpty = [&f] {
            f.key(Qt::Key_Return);
            f.key(Qt::Key_Return);
            f.key(Qt::Key_F2);
            f.key(Qt::Key_Tab);
            f.key(Qt::Key_F9);
        };
        closeEmpty();
        if (abandonedFirst) {
            f.key(Qt::Key_Escape);
            closeEmpty();
        }
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(f.billWindowsOpened(), 0);
        QCOMPARE(countRows("Movimenti"), 0);
        QCOMPARE(countRows("Finanziario"), 0);
        QCOMPARE(deskOneCounter(), 41);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.screen().deskStatusBar()->notice(), QString());
    }

    // The help names each field as the screen does.
    void helpNamesTheScreensFields()
    {
        StubDeskFixture f;
        QVERIFY(desk::platform::HelpWindow::hasTopic(4));
        QCOMPARE(fieldsNotOnWindow(helpPageText(QStringLiteral("4.html")), f.screen()),
                 QStringList{});
    }

    void altUEndsTheProgram()
    {
        StubDeskFixture f;
        QTest::keyClick(f.focused(), Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(!f.screen().isVisible()); // the accelerator presses the button for a moment
    }

    void policyIsPostedOntoThePostalAccount_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("columnRows");
        QTest::addColumn<double>("agentsExit");
        QTest::addColumn<QString>("numeroIp");
        QTest::addColumn<QString>("description");
        const QString payer = "ROSSI MARIO";
        const QString longPayer = "ROSSI MARIO DETTO IL MAGNIFICO";
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const char *on = engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
            QTest::addRow("two collections, %s", on)
                << engine << payer << QStringList{"I 40 IORD", "I 60 IORD"} << 100.0 << 2 << 0.0
                << ""
                << "Inc.Quiet.ROSSI MARIO";
            QTest::addRow("advance beside a collection, %s", on)
                << engine << payer << QStringList{"A 20 IORD", "I 80 ASSI"} << 80.0 << 3 << 20.0
                << ""
                << "Inc.Quiet.ROSSI MARIO";
            // The header's description keeps what fits of the prefix and the payer.
            QTest::addRow("long payer, %s", on)
                << engine << longPayer << QStringList{"I 10 IORD"} << 10.0 << 1 << 0.0 << ""
                << "Inc.Quiet.ROSSI MARIO DETTO IL";
        }
        QTest::newRow("provisional") << Engine::Sqlite << payer << QStringList{"P 55.5 ASSI"}
                                     << 55.5 << 1 << 0.0 << "00001234"
                                     << "Inc.Quiet.ROSSI MARIO";
    }
    void policyIsPostedOntoThePostalAccount()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, payer);
        QFETCH(QStringList, typed);
        QFETCH(double, total);
        QFETCH(int, columnRows);
        QFETCH(double, agentsExit);
        QFETCH(QString, numeroIp);
        QFETCH(QString, description);
        if (engine == Engine::Postgres && !TempAliases::postgresAvailable())
            QSKIP("no PostgreSQL server for the tests");
        StubDeskFixture f("NO", true, engine);
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills(typed)));
        f.typePolicy(payer, "1234");
        f.typeAndTab(QString()); // stores the policy: its bills, then the posting

        QCOMPARE(answers.titles(), QStringList{"TITOLI"});
        QCOMPARE(countRows("Movimenti"), 1);
        QCOMPARE(firstValue("Movimenti", "TotaleOperazione", 42).toDouble(), total);
        QCOMPARE(firstValue("Movimenti", "CausaleMastrino", 42).toString(), QString("MO32"));
        QCOMPARE(firstValue("Movimenti", "DescrizioneOperazione", 42).toString(), description);
        QCOMPARE(countRows("Finanziario", 42), 1); // the transfer alone: no cash row
        QCOMPARE(firstValue("Finanziario", "ABICAB", 42).toString(), QString("000100001"));
        QCOMPARE(firstValue("Finanziario", "NumeroCC", 42).toString(), QString("000012345678"));
        QCOMPARE(firstValue("Finanziario", "Ragioneria", 42).toInt(), 1);
        QCOMPARE(firstValue("Finanziario", "ContanteEuro", 42).toDouble(), total);
        QCOMPARE(firstValue("Finanziario", "CausaleMastrino", 42).toString(), QString("MO32"));
        QCOMPARE(countRows("Colonne", 42), columnRows);
        QCOMPARE(firstValue("Colonne", "ColonnaUscita", 42, "Colonna = 'AGEN'").toDouble(),
                 agentsExit);
        QCOMPARE(firstValue("Colonne", "DescrizioneOperazione", 42).toString(), payer);
        QCOMPARE(countRows("Titoli", 42), typed.size());
        QCOMPARE(firstValue("Titoli", "Polizza", 42).toString(), QString("00001234"));
        QCOMPARE(firstValue("Titoli", "Cognome", 42).toString(), payer);
        QCOMPARE(firstValue("Titoli", "DataIncasso", 42).toDate(), QDate(2024, 12, 14));
        QCOMPARE(firstValue("Titoli", "NumeroIp", 42).toString(), numeroIp);
        QCOMPARE(countRows("Assegni"), 0);
        QCOMPARE(deskOneCounter(), 42);
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00042 registrata, totale %1")
                     .arg(QString::number(total, 'f', 2).replace('.', ',')));

        // The next registration, with the focus back on the reason.
        QCOMPARE(f.text("registrationNumberLabel"), QString("00043"));
        QCOMPARE(focusName(f), QString("causaleBox"));
        QCOMPARE(f.text("billTotalLabel"), QString());
        QCOMPARE(f.text("collectionDateBox"), QString());
        for (const char *work : {"PolizzeTmp", "TitoliTmp", "FinanziarioTmp"})
            QCOMPARE(countRows(work), 0);
    }

    void nextPaymentStartsFromNothing()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD"})));
        f.typePolicy("ROSSI MARIO", "1234");
        f.typeAndTab(QString());
        answers.then(f.billsAnswer(bills({"I 25 IORD"})));
        f.typePolicy("BIANCHI LUCA", "1234"); // the same policy again, in a new registration
        f.typeAndTab(QString());
        QCOMPARE(countRows("Movimenti"), 2);
        QCOMPARE(firstValue("Movimenti", "TotaleOperazione", 43).toDouble(), 25.0);
        QCOMPARE(firstValue("Finanziario", "ContanteEuro", 43).toDouble(), 25.0);
        QCOMPARE(deskOneCounter(), 43);
    }

    void numberTakenMeanwhileIsToldAndSkipped()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD"})));
        f.typePolicy("ROSSI MARIO", "1234");
        Database::of(FondoDat).exec("UPDATE IntestazioneAgenzia SET NumRegCassa1 = 42");
        f.typeAndTab(QString());
        // Told in the status bar, without a box to close.
        QCOMPARE(answers.titles(), QStringList{"TITOLI"});
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Il numero 00042 è stato usato nel frattempo da un'altra postazione: la "
                         "registrazione è stata registrata con il numero 00043, totale 40,00."));
        QCOMPARE(countRows("Movimenti", 43), 1);
        QCOMPARE(countRows("Finanziario", 43), 1);
        QCOMPARE(countRows("Titoli", 43), 1);
        QCOMPARE(deskOneCounter(), 43);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00044"));
    }

    void billOnAnUnknownColumnIsNotStored()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 XXXX"}), {Qt::Key_F2, Qt::Key_Escape}));
        f.typePolicy("ROSSI MARIO", "1234");
        f.typeAndTab(QString());
        QCOMPARE(countRows("TitoliTmp"), 0);
        QCOMPARE(countRows("PolizzeTmp"), 0); // a policy without bills is not stored
        QCOMPARE(countRows("Movimenti"), 0);
    }

    void missingPostalAccountEndsTheProgram()
    {
        StubDeskFixture f("NO", false);
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD"})));
        f.typePolicy("ROSSI MARIO", "1234");
        f.typeAndTab(QString());
        QCOMPARE(answers.titles(), (QStringList{"TITOLI", "Attenzione"}));
        QCOMPARE(answers.texts().last(), NoPostalAccount);
        QVERIFY(!f.screen().isVisible());
        for (const char *shared : {"Movimenti", "Colonne", "Titoli", "Finanziario"})
            QCOMPARE(countRows(shared), 0);
        QCOMPARE(deskOneCounter(), 41);
    }

    // Down stores the policy without reaching the payer box, so nothing is posted yet.
    void storedPolicyKeepsItsBillsUntilChangedOrDeleted()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD", "A 60 IORD"})));
        f.typePolicy("ROSSI MARIO", "77");
        f.key(Qt::Key_Down);
        QCOMPARE(countRows("PolizzeTmp"), 1);
        QCOMPARE(f.dm().policies().fieldByName("Polizza").asString(), QString("00000077"));
        QCOMPARE(f.dm().policies().fieldByName("Importo").asFloat(), 100.0); // advances included
        QCOMPARE(f.text("billCountLabel"), QString("2"));
        QCOMPARE(f.text("billTotalLabel"), QString("40,00")); // advances left out
        QCOMPARE(countRows("Movimenti"), 0);

        QTest::keyClick(f.focused(), Qt::Key_5); // the number of a policy with bills stays
        f.settle();
        QCOMPARE(answers.texts().last(),
                 QString("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        QCOMPARE(f.text("policyNumberBox"), QString("00000077"));

        f.key(Qt::Key_F5);
        QCOMPARE(countRows("PolizzeTmp"), 0);
        QCOMPARE(countRows("TitoliTmp"), 0);
        QCOMPARE(f.text("billCountLabel"), QString("0"));
        QCOMPARE(f.text("billTotalLabel"), QString("0,00"));
        QCOMPARE(focusName(f), QString("payerBox"));
        QCOMPARE(countRows("Movimenti"), 0);
        QCOMPARE(deskOneCounter(), 41);
    }

    void modifyingTheRowReopensItsBillsAndPosts()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD"})));
        f.typePolicy("ROSSI MARIO", "77");
        f.key(Qt::Key_Down);
        answers.then(f.billsAnswer(bills({"I 15 ASSI"})));
        f.key(Qt::Key_F3);
        QCOMPARE(f.billWindowsOpened(), 2);
        QCOMPARE(f.billsFoundByLastWindow(), 1);
        QCOMPARE(firstValue("Movimenti", "TotaleOperazione", 42).toDouble(), 55.0);
        QCOMPARE(firstValue("Finanziario", "ContanteEuro", 42).toDouble(), 55.0);
        QCOMPARE(countRows("Titoli", 42), 2);
    }

    void abandoningTheBillsKeepsThePolicyOpen()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD", "I 10 IORD"}), {Qt::Key_Escape}));
        f.typePolicy("ROSSI MARIO", "77");
        f.typeAndTab(QString());
        QCOMPARE(countRows("TitoliTmp"), 0);
        QCOMPARE(countRows("PolizzeTmp"), 0); // the row stays in edit, unstored
        QCOMPARE(focusName(f), QString("policyNumberBox"));
        QCOMPARE(countRows("Movimenti"), 0);
    }

    void escapeThrowsTheRegistrationAway()
    {
        StubDeskFixture f;
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD"})));
        f.typePolicy("ROSSI MARIO", "77");
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Escape);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(focusName(f), QString("causaleBox"));
        QCOMPARE(f.text("causaleDescriptionBox"), QString());
        QCOMPARE(f.text("billCountLabel"), QString());
        QCOMPARE(countRows("PolizzeTmp"), 0);
        QCOMPARE(countRows("TitoliTmp"), 0);
        QCOMPARE(countRows("Movimenti"), 0);
        QCOMPARE(deskOneCounter(), 41);
    }

    void advancesBecomeLedgerEntries_data()
    {
        QTest::addColumn<QString>("flagCoge");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("screens");
        QTest::newRow("advance, link on") << "SI" << QStringList{"A 20 IORD", "I 80 IORD"} << 1;
        QTest::newRow("collections only, link on") << "SI" << QStringList{"I 80 IORD"} << 0;
        QTest::newRow("advance, link off") << "NO" << QStringList{"A 20 IORD", "I 80 IORD"} << 0;
    }
    void advancesBecomeLedgerEntries()
    {
        QFETCH(QString, flagCoge);
        QFETCH(QStringList, typed);
        QFETCH(int, screens);
        StubDeskFixture f(flagCoge);
        f.addLedgerReason("ANTICIPO");
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills(typed)));
        f.answerLedgerScreens(answers, screens);
        f.typePolicy("ROSSI MARIO", "1234");
        f.typeAndTab(QString());
        QCOMPARE(answers.titles().count("Aggancio Contabile"), screens);
        QCOMPARE(countRows("Movimenti", 42), 1);
        QCOMPARE(countRows("Coge"), screens);
        if (screens) {
            QSqlQuery q(Database::of(FondoDat).connection());
            QVERIFY(q.exec("SELECT ImportoEntrata, ImportoUscita, NumeroRegistrazione FROM Coge"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 0.0);
            QCOMPARE(q.value(1).toDouble(), 20.0);
            QCOMPARE(q.value(2).toInt(), 42);
        }
    }

    // A posting that fails part way leaves nothing of the registration and the counter as it was;
    // once the cause is gone, coming back to the payer box posts it, with one transfer.
    void failedPostingLeavesNoTrace_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("remedy");
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const char *on = engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
            QTest::addRow("key violation, %s", on)
                << engine
                << "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione) "
                   "VALUES (1, 42, '2024-12-14')"
                << "DELETE FROM Movimenti";
            QTest::addRow("missing table, %s", on)
                << engine << "ALTER TABLE Titoli RENAME TO TitoliAltrove"
                << "ALTER TABLE TitoliAltrove RENAME TO Titoli";
        }
    }
    void failedPostingLeavesNoTrace()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, blocker);
        QFETCH(QString, remedy);
        if (engine == Engine::Postgres && !TempAliases::postgresAvailable())
            QSKIP("no PostgreSQL server for the tests");
        StubDeskFixture f("NO", true, engine);
        Database::of(FondoDat).exec(blocker);
        const int before = countRows("Movimenti");
        ModalAnswerer answers;
        answers.then(f.billsAnswer(bills({"I 40 IORD", "I 60 IORD"})));
        f.typePolicy("ROSSI MARIO", "1234");
        f.typeAndTab(QString());
        QCOMPARE(answers.seen().size(), 2); // the bills, then the error box
        QCOMPARE(answers.seen().at(1).icon, QMessageBox::Critical);
        QCOMPARE(countRows("Movimenti"), before);
        QCOMPARE(countRows("Colonne"), 0);
        QCOMPARE(countRows("Finanziario"), 0);
        QCOMPARE(deskOneCounter(), 41);
        QCOMPARE(countRows("PolizzeTmp"), 1); // work tables kept
        QCOMPARE(countRows("TitoliTmp"), 2);

        Database::of(FondoDat).exec(remedy);
        f.key(Qt::Key_Tab);     // to the policy number
        f.key(Qt::Key_Backtab); // back to the payer
        QCOMPARE(countRows("Movimenti", 42), 1);
        QCOMPARE(countRows("Finanziario", 42), 1);
        QCOMPARE(firstValue("Finanziario", "ContanteEuro", 42).toDouble(), 100.0);
        QCOMPARE(countRows("Titoli", 42), 2);
        QCOMPARE(deskOneCounter(), 42);
    }
};

DESK_TEST_MAIN(StubDeskTest)

#include "tst_stubdesk.moc"
