// slipdesk driven with the keyboard, the way an operator works, with the results read back from
// the work tables and the shared tables.

#include "SlipDeskFixture.h"

#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/platform/HelpWindow.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/Values.h"
#include "tests/settlement/SettlementTesting.h"
#include "tests/support/HelpPages.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

using namespace desk::store;
using desk::test::Bill;
using desk::test::fieldsNotOnWindow;
using desk::test::helpPageText;
using desk::test::ModalAnswerer;
using desk::test::SlipDeskFixture;

Q_DECLARE_METATYPE(QList<Bill>)

namespace {

const QString Duplicate = QStringLiteral("Polizza già inserita in questa registrazione!");
const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");

int workRows(const QString &table)
{
    QSqlQuery q(Database::of(FondoDatLocale).connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    q.next();
    return q.value(0).toInt();
}

} // namespace

class SlipDeskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRegistrationShowsNextNumberAndDefaultReason()
    {
        SlipDeskFixture f;
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.text("registrationDateLabel"), QString("14/12/2024"));
        QCOMPARE(f.text("squaringLabel"), QString("0,00")); // in the form of every amount shown
        f.typeHeader();
        QCOMPARE(f.dm().header().fieldByName("CausaleMastrino").asString(), QString("MO30"));
        QCOMPARE(f.text("causaleDescriptionBox"), QString("INCASSO QUIETANZE"));
        QCOMPARE(f.text("collectionDateBox"), QString("14/12/2024"));
        QCOMPARE(f.focused(), f.box("payerBox"));
    }

    // The help names each field as the screen does.
    void helpNamesTheScreensFields()
    {
        SlipDeskFixture f;
        QVERIFY(desk::platform::HelpWindow::hasTopic(7));
        QCOMPARE(fieldsNotOnWindow(helpPageText(QStringLiteral("7.html")), f.screen()),
                 QStringList{});
    }

    void carryForwardIsRefused()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeAndTab("MO01");
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(answers.seen().at(0).title, QString("Attenzione"));
        QVERIFY(answers.seen().at(0).text.startsWith(
            "Impossibile effettuare una registrazione di Riporto"));
        QTRY_COMPARE(f.focused(), f.box("causaleBox"));
        QTest::qWait(200);                  // whatever the closed warning set moving has run
        QCOMPARE(answers.seen().size(), 1); // told once
        QCOMPARE(f.focused(), f.box("causaleBox"));
    }

    // A four-digit policy is stored with its zeros; typed again, with or without them, it is
    // refused, and the refused row never reaches the stored policy's bills.
    void policyPaddedAndDuplicateRefused_data()
    {
        QTest::addColumn<QString>("again");
        QTest::newRow("four digits") << "1234";
        QTest::newRow("with the zeros") << "00001234";
    }
    void policyPaddedAndDuplicateRefused()
    {
        QFETCH(QString, again);
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1234", {{"13", "1", "50", "I"}});
        QCOMPARE(f.dm().policies().recordCount(), 1);
        QCOMPARE(f.dm().policies().value("Polizza").toString(), QString()); // the new row
        f.typeAndTab(QString()); // the payer proposed again
        f.typeAndTab(again);
        QCOMPARE(answers.texts().last(), Duplicate);
        QCOMPARE(answers.seen().size(), 2); // the first bill window, then the warning only
        QCOMPARE(f.focused(), f.box("policyNumberBox"));
        // Typing into the refused row is allowed: it has no bills of its own.
        f.type("5");
        QCOMPARE(answers.seen().size(), 2);
        // F3 does nothing on it, F5 drops only it.
        f.key(Qt::Key_F3);
        QCOMPARE(answers.seen().size(), 2);
        f.key(Qt::Key_F5);
        QCOMPARE(workRows("TitoliTmp"), 1);
        QCOMPARE(workRows("PolizzeTmp"), 1);
        QCOMPARE(f.text("billCountLabel"), QString("1"));
        Table policies(FondoDatLocale, "PolizzeTmp.DB");
        policies.open();
        QCOMPARE(policies.fieldByName("Polizza").asString(), QString("00001234"));
        QCOMPARE(policies.fieldByName("Importo").asFloat(), 50.0);
    }

    void policyWithAbandonedBillsStaysUnstored()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "777",
                     {{"13", "1", "50", "I"}, {"13", "2", "60", "I"}}, true);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(workRows("PolizzeTmp"), 0);
        QCOMPARE(workRows("TitoliTmp"), 0);
        QVERIFY(f.dm().policies().isEditing());
    }

    void typingIntoAStoredPolicyWarns()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1234", {{"13", "1", "50", "A"}});
        f.key(Qt::Key_F2); // advances only: straight to confirmation, on the stored row
        f.key(Qt::Key_F3);
        f.typeHeader();
        QCOMPARE(f.dm().policies().recNo(), 1);
        f.box("policyNumberBox")->setFocus(Qt::OtherFocusReason);
        f.type("9");
        QCOMPARE(answers.texts().last(),
                 QString("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        QCOMPARE(f.text("policyNumberBox"), QString("00001234"));
        // F3 reopens the window on the first bill; below it one more is added.
        answers.then([](QWidget *window) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Down);
            SlipDeskFixture::billsAnswer({{"13", "2", "30", "A"}})(window);
        });
        f.key(Qt::Key_F3);
        QCOMPARE(workRows("TitoliTmp"), 2);
        QCOMPARE(f.text("billCountLabel"), QString("2"));
        Table policies(FondoDatLocale, "PolizzeTmp.DB");
        policies.open();
        QCOMPARE(policies.recordCount(), 1);
        QCOMPARE(policies.fieldByName("Importo").asFloat(), 80.0);
    }

    // Every bill of a stored policy abandoned with ESC takes the policy out of the registration,
    // and the settlement typed while it was owed goes with it: nothing is posted half.
    void abandoningEveryBillDropsThePolicyAndItsSettlement()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1234", {{"13", "1", "120", "I"}});
        answers.then(SlipDeskFixture::cashAnswer("120"));
        f.key(Qt::Key_F2); // settled in cash: confirmation
        f.key(Qt::Key_F3); // back to the list, on the stored row
        f.typeHeader();
        answers.then(
            [](QWidget *window) { QTest::keyClick(window->focusWidget(), Qt::Key_Escape); });
        f.key(Qt::Key_F3);
        QCOMPARE(workRows("TitoliTmp"), 0);
        QCOMPARE(workRows("PolizzeTmp"), 0);
        QCOMPARE(f.text("billCountLabel"), QString("0"));
        f.key(Qt::Key_F2); // nothing owed: straight to confirmation
        QCOMPARE(f.text("Legenda"), ConfirmLegend);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Colonne", 42), 0);
        QCOMPARE(f.count("Finanziario", 42), 0);
        QCOMPARE(f.count("Titoli", 42), 0);
    }

    // The outcome of a bill decides its rows: an advance enters its column and leaves the agents'
    // column, stays out of the registration total and needs no settlement.
    void outcomeDecidesTheRows_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("columnRows");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("ipNumber");
        QTest::newRow("advance") << "A" << 2 << 0.0 << "";
        QTest::newRow("provisional") << "P" << 1 << 100.0 << "00001234";
        QTest::newRow("collection") << "I" << 1 << 100.0 << "";
    }
    void outcomeDecidesTheRows()
    {
        QFETCH(QString, outcome);
        QFETCH(int, columnRows);
        QFETCH(double, total);
        QFETCH(QString, ipNumber);
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1234", {{"13", "5", "100", outcome}});
        QCOMPARE(f.text("billTotalLabel"), desk::store::formatNumber(total, "#,##0.00"));
        if (total != 0.0)
            answers.then(SlipDeskFixture::cashAnswer("100"));
        f.key(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), total != 0.0 ? 2 : 1); // the settlement only when owed
        QCOMPARE(f.text("Legenda"), ConfirmLegend);
        f.key(Qt::Key_F9); // squared: no question
        QCOMPARE(answers.seen().size(), total != 0.0 ? 2 : 1);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), total);
        QCOMPARE(f.count("Colonne", 42), columnRows);
        QCOMPARE(f.value("Colonne", "ColonnaEntrata", 42, "Colonna = 'ASSI'").toDouble(), 100.0);
        if (columnRows == 2)
            QCOMPARE(f.value("Colonne", "ColonnaUscita", 42, "Colonna = 'AGEN'").toDouble(), 100.0);
        QCOMPARE(f.count("Titoli", 42), 1);
        QCOMPARE(f.value("Titoli", "NumeroIp", 42).toString(), ipNumber);
        QCOMPARE(f.value("Titoli", "Esito", 42).toString(), outcome);
        QCOMPARE(f.value("Titoli", "Quietanza", 42).toString(), QString("0000000005"));
        QCOMPARE(f.value("Titoli", "DataIncasso", 42).toString(), QString("2024-12-14"));
        QCOMPARE(f.value("Titoli", "Cognome", 42).toString(), QString("ROSSI MARIO"));
        // An empty drawer writes no cash row.
        QCOMPARE(f.count("Finanziario", 42), total != 0.0 ? 1 : 0);
        // The next registration is laid out.
        QCOMPARE(f.counter(), 42);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00043"));
        QCOMPARE(workRows("PolizzeTmp"), 0);
        QCOMPARE(workRows("TitoliTmp"), 0);
        QCOMPARE(f.text("billCountLabel"), QString());
        QCOMPARE(f.focused(), f.box("causaleBox"));
    }

    void twoPoliciesMakeOneRegistration()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "50", "I"}});
        f.typePolicy(answers, "BIANCHI LUCA", "2222", {{"00", "2", "70", "I"}});
        QCOMPARE(f.text("billCountLabel"), QString("2"));
        QCOMPARE(f.text("billTotalLabel"), QString("120,00"));
        answers.then(SlipDeskFixture::cashAnswer("120"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 120.0);
        QCOMPARE(f.value("Movimenti", "DescrizioneOperazione", 42).toString(),
                 QString("Inc.Quiet.ROSSI MARIO"));
        QCOMPARE(f.value("Movimenti", "CausaleMastrino", 42).toString(), QString("MO30"));
        QCOMPARE(
            f.rows("SELECT Colonna, Polizza, DescrizioneOperazione, ColonnaEntrata FROM Colonne "
                   "ORDER BY RecId"),
            (QList<QVariantList>{{"ASSI", "00001111", "ROSSI MARIO", 50.0},
                                 {"IORD", "00002222", "BIANCHI LUCA", 70.0}}));
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 120.0);
        QCOMPARE(answers.seen().size(), 3); // the two bill windows and the settlement
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00042 registrata, totale 120,00"));
    }

    // A collection without a bill is refused at F9 with a word, as rowdesk refuses a registration
    // that moves no column; nothing is written and the number stays.
    void emptyCollectionIsRefused_data()
    {
        QTest::addColumn<bool>("abandonedFirst");
        QTest::newRow("fresh screen") << false;
        QTest::newRow("after ESC while confirming") << true;
    }
    void emptyCollectionIsRefused()
    {
        QFETCH(bool, abandonedFirst);
        SlipDeskFixture f;
        ModalAnswerer answers;
        const auto toConfirm = [&f] {
            f.key(Qt::Key_Return);
            f.key(Qt::Key_Return);
            f.key(Qt::Key_F2);
        };
        toConfirm();
        if (abandonedFirst) {
            QCOMPARE(f.text("Legenda"), ConfirmLegend);
            f.key(Qt::Key_Escape);
            toConfirm();
        }
        f.key(Qt::Key_F9);
        QCOMPARE(answers.texts(), QStringList{"Non è stato incassato nessun titolo!"});
        QCOMPARE(answers.titles(), QStringList{"Attenzione"});
        QCOMPARE(f.count("Movimenti"), 0);
        QCOMPARE(f.count("Finanziario"), 0);
        QCOMPARE(f.counter(), 41);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.focused(), f.box("causaleBox"));
    }

    // The answers of the squaring dialog: Torna posts nothing, Resto gives change in cash,
    // Compensa writes one compensation row after the first policy's rows, Forza posts as it is.
    void squaringChoices_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("movements");
        QTest::addColumn<double>("drawerEuro");
        QTest::addColumn<QList<QVariantList>>("columns");
        const QVariantList first{"ASSI", "00001111", 50.0, 0.0};
        const QVariantList second{"IORD", "00002222", 70.0, 0.0};
        QTest::newRow("Torna") << int(Qt::Key_T) << 0 << 0.0 << QList<QVariantList>{};
        QTest::newRow("Resto") << int(Qt::Key_R) << 1 << 120.0
                               << QList<QVariantList>{first, second};
        QTest::newRow("Compensa") << int(Qt::Key_C) << 1 << 100.0
                                  << QList<QVariantList>{
                                         first, {"AGEN", "99999999", 0.0, 20.0}, second};
        QTest::newRow("Forza") << int(Qt::Key_F) << 1 << 100.0
                               << QList<QVariantList>{first, second};
    }
    void squaringChoices()
    {
        QFETCH(int, key);
        QFETCH(int, movements);
        QFETCH(double, drawerEuro);
        QFETCH(QList<QVariantList>, columns);
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "50", "I"}});
        f.typePolicy(answers, "BIANCHI LUCA", "2222", {{"00", "2", "70", "I"}});
        answers.then(SlipDeskFixture::cashAnswer(key == Qt::Key_R ? "110" : "100"));
        f.key(Qt::Key_F2);
        answers.thenKey(Qt::Key(key));
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 4);
        QCOMPARE(answers.seen().at(3).title,
                 key == Qt::Key_R ? QString("€uro 10") : QString("€uro 20"));
        QCOMPARE(f.count("Movimenti"), movements);
        QCOMPARE(f.rows("SELECT Colonna, Polizza, ColonnaEntrata, ColonnaUscita FROM Colonne "
                        "ORDER BY RecId"),
                 columns);
        if (movements) {
            QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), drawerEuro);
            QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 120.0);
        } else {
            QCOMPARE(f.text("registrationNumberLabel"),
                     QString("00042")); // the registration is kept
            QCOMPARE(workRows("PolizzeTmp"), 2);
            QCOMPARE(f.focused(), f.box("causaleBox"));
        }
        if (key == Qt::Key_C)
            QCOMPARE(
                f.value("Colonne", "DescrizioneOperazione", 42, "Polizza = '99999999'").toString(),
                desk::suite::fixedWidthDescription("ROSSI MARIO"));
    }

    // Confirming: neither the keyboard nor the mouse reaches a box of the registration.
    void confirmModeLetsNoBoxChange_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Shift+Tab") << "backtab";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click on the payer") << "click";
    }
    void confirmModeLetsNoBoxChange()
    {
        QFETCH(QString, way);
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "50", "I"}});
        answers.then(SlipDeskFixture::cashAnswer("50"));
        f.key(Qt::Key_F2);
        QCOMPARE(f.text("Legenda"), ConfirmLegend);
        QWidget *payer = f.box("payerBox");
        if (way == "backtab")
            f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        else if (way == "tab")
            f.key(Qt::Key_Tab);
        else
            QTest::mouseClick(payer, Qt::LeftButton);
        QCOMPARE(f.focused(), f.box("confirmFocusBox"));
        QVERIFY(!payer->isEnabled());
        f.type("X");
        f.key(Qt::Key_F9);
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 50.0);
        QCOMPARE(f.value("Colonne", "DescrizioneOperazione", 42).toString().trimmed(),
                 QString("ROSSI MARIO"));
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 50.0);
        QVERIFY(payer->isEnabled());
    }

    void transferIsPostedOnTheAgencysCash()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "120", "I"}});
        answers.then([](QWidget *window) {
            QTest::keyClick(window->focusWidget(), Qt::Key_F2); // no cash: on to the bank grid
            QCoreApplication::processEvents();
            QTest::keyClicks(window->focusWidget(), "1000");
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab); // the account is found
            QCoreApplication::processEvents();
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
        });
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(f.rows("SELECT ABICAB, NumeroCC, Ragioneria, ContanteEuro FROM Finanziario"),
                 (QList<QVariantList>{{"030601600", "1000", 1, 120.0}}));
    }

    // A bill paid by card: the card line of the transfer window, the card list proposing the
    // bill's amount on the desk's terminal, F9; the card row and the terminal's row are posted.
    void billPaidByCard()
    {
        using namespace desk::test; // the settlement windows' keys
        SlipDeskFixture f;
        f.aliases().addCardTerminals();
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "120", "I"}});
        QString proposed;
        answers
            .on(TransferWindow,
                [](QWidget *) {
                    press(Qt::Key_F3);
                    type("S");
                    press(Qt::Key_Return); // the card list opens
                })
            .on("desk::settlement::CardListDialog",
                [&](QWidget *list) {
                    proposed = textOf(list, "amountBox");
                    for (const char *text : {"", "VISA", "", "000871", "A7Z991"}) {
                        type(text);
                        press(Qt::Key_Tab);
                    }
                    type("4821");
                    press(Qt::Key_F2);
                })
            .on(TransferWindow, [](QWidget *) {
                press(Qt::Key_F2);
                press(Qt::Key_F2);
            });
        f.key(Qt::Key_F2);
        QVERIFY2(answers.finished(), qPrintable(answers.status()));
        f.key(Qt::Key_F9);
        QCOMPARE(proposed, QString("120,00"));
        QCOMPARE(f.rows("SELECT Riga, Circuito, Terminale, NumeroOperazione, CodiceAutorizzazione, "
                        "UltimeCifre, Importo FROM PagamentiCarta"),
                 (QList<QVariantList>{{1, "VISA", "30041527", "000871", "A7Z991", "4821", 120.0}}));
        QCOMPARE(f.rows("SELECT ABICAB, NumeroCC, CausaleMastrino, ContanteEuro FROM Finanziario"),
                 (QList<QVariantList>{{"306912000", "000010045617", "CART", 120.0}}));
        QCOMPARE(f.rows("SELECT COUNT(*) FROM Titoli"), (QList<QVariantList>{{1}}));
    }

    // In the financial transfer, Shift+Tab from the cheques-Lire box goes back to the cheques-Euro
    // box instead of on to the bank grid; Tab goes on to the grid.
    void shiftTabLeavesTheChequesBackwards()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "120", "I"}});
        QStringList seen;
        answers.then([&seen](QWidget *window) {
            const auto step = [window](Qt::Key key,
                                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
                QTest::keyClick(window->focusWidget(), key, modifiers);
                QCoreApplication::processEvents();
            };
            QTest::keyClicks(window->focusWidget(), "120");
            for (int i = 0; i < 4; ++i) // cash Lire, cheque flag "N", cheques Euro, cheques Lire
                step(Qt::Key_Tab);
            seen << window->focusWidget()->objectName();
            step(Qt::Key_Backtab, Qt::ShiftModifier);
            seen << window->focusWidget()->objectName();
            step(Qt::Key_Tab);
            step(Qt::Key_Tab); // now forward: on to the bank grid
            seen << window->focusWidget()->objectName();
            step(Qt::Key_F2);
        });
        f.key(Qt::Key_F2);
        QCOMPARE(seen, (QStringList{"chequesLireBox", "chequesEuroBox", "accountNumberBox"}));
        QCOMPARE(f.text("Legenda"), ConfirmLegend);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 120.0);
    }

    // The drawer's amounts show in their money format, and as the plain number while a box is
    // edited again.
    // The premiums' cash by branch at the end of the settlement: a life bill takes no cash, an
    // other non-life contract no more than 750 Euro a year counting what the books hold; the
    // bill is named, the focus goes back to the cash box and the books stay as they were.
    void cashRulesOfTheBranches_data()
    {
        QTest::addColumn<QList<Bill>>("earlier"); // policy 00005555 collected first, in cash
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QList<Bill>>("bills");
        QTest::addColumn<QString>("refusal"); // empty: posted
        QTest::newRow("a life bill in cash")
            << QList<Bill>() << "7777" << QList<Bill>{{"71", "1", "200", "I"}}
            << "i premi del ramo vita non si incassano in contanti: polizza 00007777";
        QTest::newRow("motor liability in cash")
            << QList<Bill>() << "7777" << QList<Bill>{{"10", "1", "1200", "I"}} << QString();
        QTest::newRow("a contract's year passed in two registrations")
            << QList<Bill>{{"01", "1", "400", "I"}} << "5555"
            << QList<Bill>{{"01", "2", "351", "I"}}
            << "la polizza 00005555 arriverebbe a 751,00 Euro in contanti nel 2024, oltre il "
               "limite di 750,00 Euro";
        QTest::newRow("a contract's year reached in two registrations")
            << QList<Bill>{{"01", "1", "400", "I"}} << "5555"
            << QList<Bill>{{"01", "2", "350", "I"}} << QString();
    }
    void cashRulesOfTheBranches()
    {
        QFETCH(QList<Bill>, earlier);
        QFETCH(QString, policy);
        QFETCH(QList<Bill>, bills);
        QFETCH(QString, refusal);
        SlipDeskFixture f;
        for (const auto &[branch, category] : {std::pair{"10", "R"}, {"01", "D"}, {"71", "V"}})
            f.aliases().insert(
                "RamiContante",
                {{"Ramo", branch}, {"Descrizione", branch}, {"Categoria", category}});
        ModalAnswerer answers;
        const auto cashOfBills = [](const QList<Bill> &typed) {
            double sum = 0.0;
            for (const Bill &b : typed)
                sum += b.amount.toDouble();
            return QString::number(sum);
        };
        if (!earlier.isEmpty()) {
            f.typeHeader();
            f.typePolicy(answers, "ROSSI MARIO", "5555", earlier);
            answers.then(SlipDeskFixture::cashAnswer(cashOfBills(earlier)));
            f.key(Qt::Key_F2);
            f.key(Qt::Key_F9);
            QCOMPARE(f.count("Movimenti", 42), 1);
        }
        const int before = f.count("Movimenti");
        f.typeHeader();
        f.typePolicy(answers, "BIANCHI ANNA", policy, bills);
        QString focusAfter;
        const int seen = int(answers.seen().size());
        answers.then([&](QWidget *window) {
            SlipDeskFixture::cashAnswer(cashOfBills(bills))(window);
            if (!window->isVisible())
                return;
            focusAfter = window->focusWidget()->objectName();
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        });
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        if (refusal.isEmpty()) {
            QCOMPARE(answers.seen().size(), seen + 1);
            QCOMPARE(f.count("Movimenti"), before + 1);
            return;
        }
        QCOMPARE(answers.seen().size(), seen + 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Attenzione"));
        QVERIFY2(answers.seen().last().text.contains(refusal),
                 qPrintable(answers.seen().last().text));
        QCOMPARE(focusAfter, QStringLiteral("cashEuroBox"));
        QCOMPARE(f.count("Movimenti"), before);
        QCOMPARE(f.count("Titoli"), int(earlier.size()));
    }

    void drawerAmountIsEditedAsItsPlainNumber()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "1234,5", "I"}});
        QString shown, edited;
        answers.then([&](QWidget *window) {
            QLineEdit *cash = window->findChild<QLineEdit *>(QStringLiteral("cashEuroBox"));
            QTest::keyClicks(cash, "1234,5");
            QTest::keyClick(cash, Qt::Key_Tab);
            QCoreApplication::processEvents();
            shown = cash->text();
            QTest::keyClick(window->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            edited = window->focusWidget() == cash ? cash->text() : QString();
            QTest::keyClick(cash, Qt::Key_F2);
            QCoreApplication::processEvents();
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
        });
        f.key(Qt::Key_F2);
        QCOMPARE(shown, "1.234,50");
        QCOMPARE(edited, "1234,5");
        f.key(Qt::Key_F9);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 1234.5);
    }

    // With the accounting link on, each agents'-column row of a posted registration (advances and
    // the compensation) becomes one ledger entry.
    void agentsColumnRowsBecomeLedgerEntries_data()
    {
        QTest::addColumn<QString>("flagCoge");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("compensate");
        QTest::addColumn<int>("screens");
        QTest::newRow("link off") << "NO"
                                  << "A" << false << 0;
        QTest::newRow("advance") << "SI"
                                 << "A" << false << 1;
        QTest::newRow("advance and compensation") << "SI"
                                                  << "A" << true << 2;
        QTest::newRow("collection only") << "SI"
                                         << "I" << false << 0;
    }
    void agentsColumnRowsBecomeLedgerEntries()
    {
        QFETCH(QString, flagCoge);
        QFETCH(QString, outcome);
        QFETCH(bool, compensate);
        QFETCH(int, screens);
        SlipDeskFixture f(flagCoge);
        f.addLedgerReason("ANTICIPO");
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "100", outcome}});
        f.typePolicy(answers, "BIANCHI LUCA", "2222", {{"13", "2", "40", "I"}});
        const int owed = (outcome == "A" ? 40 : 140) - (compensate ? 10 : 0);
        answers.then(SlipDeskFixture::cashAnswer(QString::number(owed)));
        f.key(Qt::Key_F2);
        if (compensate)
            answers.thenKey(Qt::Key_C);
        f.answerLedgerScreens(answers, screens);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.titles().count("Aggancio Contabile"), screens);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.count("Coge", 42), screens);
    }

    // A posting that fails part way leaves nothing of the registration and the counter as it was;
    // the work tables are kept, and once the cause is gone the operator posts again.
    void failedPostingLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("cure");
        QTest::newRow("key violation")
            << "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione) "
               "VALUES (1, 42, '2024-12-14')"
            << "DELETE FROM Movimenti";
        QTest::newRow("bills table missing") << "ALTER TABLE Titoli RENAME TO TitoliAltrove"
                                             << "ALTER TABLE TitoliAltrove RENAME TO Titoli";
        QTest::newRow("cheques table missing") << "ALTER TABLE Assegni RENAME TO AssegniAltrove"
                                               << "ALTER TABLE AssegniAltrove RENAME TO Assegni";
    }
    void failedPostingLeavesNoTrace()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, cure);
        SlipDeskFixture f;
        Database::of(FondoDat).exec(blocker);
        const int before = f.count("Movimenti");
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "70", "I"}});
        answers.then(SlipDeskFixture::cashAnswer("70"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 3); // bills, settlement, then the error box
        QCOMPARE(answers.seen().at(2).icon, QMessageBox::Critical);
        QCOMPARE(f.count("Movimenti"), before);
        QCOMPARE(f.count("Colonne"), 0);
        QCOMPARE(f.count("Finanziario"), 0);
        QCOMPARE(f.counter(), 41);
        QCOMPARE(workRows("PolizzeTmp"), 1); // the work tables are kept
        QCOMPARE(workRows("TitoliTmp"), 1);
        QCOMPARE(f.text("Legenda"), ConfirmLegend);

        Database::of(FondoDat).exec(cure);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.count("Titoli", 42), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 70.0);
        QCOMPARE(f.counter(), 42);
    }

    void escapeAbandonsTheRegistration()
    {
        SlipDeskFixture f;
        ModalAnswerer answers;
        f.typeHeader();
        f.typePolicy(answers, "ROSSI MARIO", "1111", {{"13", "1", "70", "I"}});
        f.key(Qt::Key_Escape);
        QCOMPARE(workRows("PolizzeTmp"), 0);
        QCOMPARE(workRows("TitoliTmp"), 0);
        QCOMPARE(f.text("registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.dm().registrationTotal, 0.0);
        QCOMPARE(f.text("squaringLabel"), QString("0,00"));
        QCOMPARE(f.focused(), f.box("causaleBox"));
        QCOMPARE(f.count("Movimenti"), 0);
    }
};

int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv);
    SlipDeskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_slipdesk.moc"
