// rowdesk driven with the keyboard, the way an operator works, with the results read back from
// the shared tables.

#include "RowDeskFixture.h"

#include "posting/RegistrationSeal.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Database.h"
#include "tests/settlement/SettlementTesting.h"
#include "tests/support/EngineOutage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorText.h"
#include "tests/support/ScreenLayout.h"
#include "tests/support/ShownTitle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace desk::store;
using desk::test::EngineOutage;
using desk::test::ModalAnswerer;
using desk::test::RowDeskFixture;
using desk::test::shownTitle;
using desk::test::TempAliases;

namespace {

// Entry and exit typed on each column row, from the first.
using ColumnAmounts = QList<std::pair<QString, QString>>;

QString labelText(RowDeskFixture &f, const char *name)
{
    return static_cast<QLabel *>(f.box(name))->text();
}

// Answers the financial transfer window: cash in Euro and Lire typed into the drawer, then F2 to
// the bank grid and F2 to end the settlement.
ModalAnswerer::Answer settleInCash(const QString &euro, const QString &lire = QString())
{
    return [euro, lire](QWidget *window) {
        QWidget *box = window->focusWidget();
        QTest::keyClicks(box, euro);
        if (!lire.isEmpty()) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(window->focusWidget(), lire);
        }
        QTest::keyClick(window->focusWidget(), Qt::Key_F2);
        QTest::keyClick(window->focusWidget(), Qt::Key_F2);
    };
}

// The agency's cash rules with the warning instead of the refusal.
void warnOnlyOfCash(RowDeskFixture &f)
{
    f.aliases().insert("RegoleContante", {{"LimiteRegistrazione", 4999.99},
                                          {"SoloAvviso", "SI"},
                                          {"SogliaChiusura", 1000.0},
                                          {"LimiteAnnuoDanni", 750.0}});
}

// Sì in the question of a message box.
void answerYes(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    QVERIFY(box);
    QTest::keyClick(box->button(QMessageBox::Yes), Qt::Key_Space);
}

} // namespace

class RowDeskTest : public QObject
{
    Q_OBJECT

    // The column rows of the registration being typed, but its number.
    static QList<QVariantList> columnRowsLaidOut()
    {
        QList<QVariantList> rows;
        Database::of(FondoDatLocale)
            .read(QStringLiteral("SELECT Visualizzazione, Colonna, DsCol, Polizza, Quietanza, "
                                 "ColonnaEntrata, ColonnaUscita, SaldoColonna FROM ColonneTmp "
                                 "ORDER BY Visualizzazione"),
                  {}, [&](const QVariantList &row) { rows << row; });
        return rows;
    }

private Q_SLOTS:
    void newRegistrationShowsNextNumberAndColumns()
    {
        RowDeskFixture f;
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00042"));
        QCOMPARE(labelText(f, "registrationDateLabel"), QString("14/12/2024"));
        QCOMPARE(f.count("ColonneTmp"), 5);
        QCOMPARE(f.value("ColonneTmp", "Polizza", 42).toString(), QString("00000000"));
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F2 = Termina - ESC = Abbandona - ALT+U = Uscita"));
    }

    void headerChecksReasonAndAgent_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("reasonText");
        QTest::addColumn<QString>("agentText");
        QTest::addColumn<QString>("withholding");
        QTest::newRow("known") << "VS01"
                               << "12"
                               << "VERSAMENTO AGENTE"
                               << "ROSSI MARIO"
                               << "20";
        QTest::newRow("unknown") << "XX99"
                                 << "99"
                                 << "MOVIMENTO NON CODIFICATO!"
                                 << "CODICE AGENTE INESISTENTE!!!"
                                 << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "MOVIMENTO NON CODIFICATO!"
                               << "CODICE AGENTE INESISTENTE!!!"
                               << "";
    }
    void headerChecksReasonAndAgent()
    {
        QFETCH(QString, reason);
        QFETCH(QString, agent);
        QFETCH(QString, reasonText);
        QFETCH(QString, agentText);
        QFETCH(QString, withholding);
        RowDeskFixture f;
        f.typeHeader(reason, "DESCRIZIONE", agent);
        QCOMPARE(f.text("causaleDescriptionBox"), reasonText);
        QCOMPARE(f.text("agentNameBox"), agentText);
        QCOMPARE(f.dm().header().fieldByName("ImpR").asString(), withholding);
        QCOMPARE(QApplication::focusWidget(), f.box("entryAmountBox"));
    }

    // An agent code that is no whole number is refused where it was typed, however the operator
    // goes on: the header keeps the agent it had, and only a code corrected in the box is posted.
    void agentThatIsNoNumberStaysOutOfTheHeader_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("leaving the box") << int(Qt::Key_Tab);
        QTest::newRow("F2 in the box") << int(Qt::Key_F2);
    }
    void agentThatIsNoNumberStaysOutOfTheHeader()
    {
        QFETCH(int, key);
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.box("agentBox")->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(f.focused(), "1a");
        ModalAnswerer answers;
        f.key(Qt::Key(key));
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(answers.seen().at(0).icon, QMessageBox::Critical);
        QCOMPARE(answers.texts(), QStringList{"'1A' non è un valore intero valido"});
        QTRY_COMPARE(f.focused(), f.box("agentBox"));
        QCOMPARE(f.dm().header().fieldByName("Agente").asString(), QString("12"));
        QCOMPARE(f.text("agentNameBox"), QString("ROSSI MARIO"));
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F2 = Termina - ESC = Abbandona - ALT+U = Uscita"));

        QTest::keyClick(f.focused(), Qt::Key_A, Qt::ControlModifier);
        f.typeAndTab("15");
        QCOMPARE(f.text("agentNameBox"), QString("BIANCHI LUCA"));
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(f.value("Movimenti", "Agente", 42).toString(), QString("15"));
    }

    void amountsKeepBalancesAndSquaring()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "RIMBORSO", "12");
        f.typeAmounts({{"100", ""}, {"", ""}, {"50", ""}, {"", "30"}});
        QCOMPARE(labelText(f, "squaringLabel"), QString("120,00"));
        QCOMPARE(labelText(f, "operationTotalLabel"), QString("120,00"));
        Table rows(FondoDatLocale, "ColonneTmp.DB");
        rows.open();
        QVERIFY(rows.locate("Colonna", "ASSI"));
        QCOMPARE(rows.fieldByName("SaldoColonna").asFloat(), -30.0);
        QCOMPARE(rows.fieldByName("DescrizioneOperazione").asString(), QString("RIMBORSO"));
        QCOMPARE(rows.fieldByName("CausaleMastrino").asString(), QString("VS01"));
    }

    // "." and the keypad's decimal key are the decimal comma in both amount boxes, typed or
    // pasted alike: the registration moves the amount meant.
    void amountBoxesTakeTheDecimalKey_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        for (const char *box : {"entryAmountBox", "exitAmountBox"})
            for (const QString &way : desk::test::operatorTextWays()) {
                QTest::addRow("%s, %s, 12.5", box, qPrintable(way)) << box << way << "12.5" << 12.5;
                QTest::addRow("%s, %s, 7.50", box, qPrintable(way)) << box << way << "7.50" << 7.5;
            }
    }
    void amountBoxesTakeTheDecimalKey()
    {
        QFETCH(QString, box);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(double, amount);
        RowDeskFixture f;
        f.typeHeader("VS01", "GIROCONTO", "");
        const bool entry = box == "entryAmountBox";
        if (!entry)
            f.key(Qt::Key_Tab);
        QCOMPARE(f.focused(), f.box(qPrintable(box)));
        desk::test::bringText(f.focused(), way, text);
        // The other side of the registration, in the second column's other box.
        for (int i = 0; i < (entry ? 3 : 1); ++i)
            f.key(Qt::Key_Tab);
        f.typeAndTab(QString::number(amount).replace('.', ','));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Colonne", 42), 2);
        QCOMPARE(
            f.value("Colonne", entry ? "ColonnaEntrata" : "ColonnaUscita", 42, "Colonna = 'AGEN'")
                .toDouble(),
            amount);
        QCOMPARE(
            f.value("Colonne", entry ? "ColonnaUscita" : "ColonnaEntrata", 42, "Colonna = 'RITA'")
                .toDouble(),
            amount);
    }

    // The row's balance, the total and the squaring follow each amount as it is stored, before
    // the row is left.
    void totalsFollowEachAmountAsStored()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "RIMBORSO", "12");
        f.type("500");
        f.key(Qt::Key_Return);
        QCOMPARE(f.focused(), f.box("exitAmountBox"));
        QCOMPARE(labelText(f, "operationTotalLabel"), QString("500,00"));
        QCOMPARE(labelText(f, "squaringLabel"), QString("500,00"));
        QCOMPARE(f.text("balanceBox"), QString("500,00"));
        f.type("120.5");
        f.key(Qt::Key_Return);
        QCOMPARE(labelText(f, "operationTotalLabel"), QString("379,50"));
        QCOMPARE(labelText(f, "squaringLabel"), QString("379,50"));
        Table rows(FondoDatLocale, "ColonneTmp.DB");
        rows.open();
        QVERIFY(rows.locate("Colonna", "AGEN"));
        QCOMPARE(rows.fieldByName("SaldoColonna").asFloat(), 379.5);
    }

    // The column grid's boxes lie side by side, and each search hint has a line of its own:
    // shown, it covers no box, and nothing on the screen moves as it comes and goes.
    void gridAndHintsKeepTheirPlaces()
    {
        RowDeskFixture f;
        QWidget *screen = &f.screen();
        const auto places = [screen] {
            QList<QRect> rects;
            for (QLineEdit *box : screen->findChildren<QLineEdit *>())
                rects << QRect(box->mapTo(screen, QPoint(0, 0)), box->size());
            return rects;
        };
        QCOMPARE(f.focused(), f.box("causaleBox"));
        QVERIFY(f.box("causaleHint")->isVisible());
        QCOMPARE(desk::test::overlappingWidgets(screen), QStringList());
        const QList<QRect> withReasonHint = places();
        f.typeAndTab("VS01");
        QVERIFY(!f.box("causaleHint")->isVisible());
        QCOMPARE(places(), withReasonHint);
        f.typeAndTab("RIMBORSO");
        QVERIFY(f.box("agentSearchHint")->isVisible());
        QCOMPARE(desk::test::overlappingWidgets(screen), QStringList());
        QCOMPARE(places(), withReasonHint);
    }

    void zeroTotalConfirmsAndPostsAtOnce()
    {
        RowDeskFixture f;
        const QList<QVariantList> firstLayout = columnRowsLaidOut();
        f.typeHeader("VS01", "GIROCONTO", "");
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        ModalAnswerer answers;
        f.key(Qt::Key_F2); // no settlement window for a zero total
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita"));
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.count("Colonne", 42), 2);     // only the moved columns
        QCOMPARE(f.count("Finanziario", 42), 0); // an empty drawer writes no row
        QCOMPARE(f.counter(), 42);
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00043"));
        QCOMPARE(f.count("ColonneTmp"), 5);
        // the next registration's rows hold what the first ones held: zero balances shown
        QCOMPARE(columnRowsLaidOut(), firstLayout);
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F2 = Termina - ESC = Abbandona - ALT+U = Uscita"));
    }

    void settledInLireSquaresAfterRounding()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"120", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("100", "38725"));
        f.key(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita"));
        f.key(Qt::Key_F9); // 100 € + 38.725 L. = 119,9998 €: squares at zero, no question
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 120.0);
        QCOMPARE(f.value("Movimenti", "Agente", 42).toString(), QString("12"));
        QCOMPARE(f.value("Movimenti", "AliR", 42).toString(), QString("10"));
        QCOMPARE(f.value("Finanziario", "ABICAB", 42).toString(), QString("000000001"));
        QCOMPARE(f.value("Finanziario", "ContanteLire", 42).toDouble(), 38725.0);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 100.0);
    }

    // The transfer window shows the operation's total and squaring as the screen works them out
    // from the column rows, whatever its labels hold.
    void transferWindowShowsTheColumnsTotal_data()
    {
        QTest::addColumn<ColumnAmounts>("amounts");
        QTest::addColumn<QString>("total");
        QTest::newRow("one entry") << ColumnAmounts{{"120", ""}} << QString("120,00");
        QTest::newRow("entries and an exit")
            << ColumnAmounts{{"1234,5", ""}, {"", "34,5"}, {"0,25", ""}} << QString("1.200,25");
    }

    void transferWindowShowsTheColumnsTotal()
    {
        QFETCH(ColumnAmounts, amounts);
        QFETCH(QString, total);
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts(amounts);
        QString shownTotal;
        QString shownSquaring;
        ModalAnswerer answers;
        answers.then([&](QWidget *window) {
            shownTotal = window->findChild<QLineEdit *>("colonneTotalDisplay")->text();
            shownSquaring = window->findChild<QLineEdit *>("squaringDisplay")->text();
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        });
        f.key(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(shownTotal, total);
        QCOMPARE(shownSquaring, total); // nothing settled yet
        QCOMPARE(labelText(f, "operationTotalLabel"), total);
    }

    // F2 at the end of the settlement: cash reaching the limit is refused with the limit and the
    // amount, the focus back on the cash box and nothing posted; a cent less, or the change a
    // settlement beyond the total gives back (Resto at F9), goes through.
    void cashLimitAtTheEndOfTheSettlement_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("refusal"); // empty: none
        QTest::addColumn<double>("posted");   // the cash in the books; 0: nothing posted
        QTest::newRow("the limit") << "5000"
                                   << "5000"
                                   << "il contante della registrazione è di 5.000,00 Euro, "
                                      "oltre il limite di 4.999,99 Euro"
                                   << 0.0;
        QTest::newRow("a cent under the limit") << "4999,99"
                                                << "4999,99" << QString() << 4999.99;
        QTest::newRow("change to give back") << "4900"
                                             << "5200" << QString() << 4900.0;
    }
    void cashLimitAtTheEndOfTheSettlement()
    {
        QFETCH(QString, total);
        QFETCH(QString, cash);
        QFETCH(QString, refusal);
        QFETCH(double, posted);
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{total, ""}});
        ModalAnswerer answers;
        QString focusAfter; // in the transfer window once the warning is confirmed
        answers.then([&](QWidget *window) {
            QTest::keyClicks(window->focusWidget(), cash);
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
            if (!window->isVisible())
                return;
            focusAfter = window->focusWidget()->objectName();
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        });
        f.key(Qt::Key_F2);
        if (!refusal.isEmpty()) {
            QCOMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen().at(1).title, QStringLiteral("Attenzione"));
            QVERIFY2(answers.seen().at(1).text.contains(refusal),
                     qPrintable(answers.seen().at(1).text));
            QCOMPARE(focusAfter, QStringLiteral("cashEuroBox"));
            f.key(Qt::Key_F9); // the settlement abandoned: nothing to confirm
            QCOMPARE(f.count("Movimenti"), 0);
            QCOMPARE(f.count("Finanziario"), 0);
            QCOMPARE(f.counter(), 41);
            return;
        }
        QCOMPARE(answers.seen().size(), 1);
        answers.thenKey(Qt::Key_R); // Resto, when the settlement goes beyond the total
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), posted);
    }

    // The carry-forward brings the drawer's balance into the day, no payment: no cash limit.
    void carryForwardBringsAnyCash()
    {
        RowDeskFixture f;
        f.typeHeader("MO01", "RIPORTO", "");
        f.typeAmounts({{"20000", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("20000"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 0).toDouble(), 20000.0);
    }

    // With the warning setting the operator is asked at F2 and again at F9: Sì posts the cash,
    // No at F9 opens the settlement again on its cash box and posts nothing.
    void cashWarningAsksAtF2AndF9_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("the operator goes on") << true;
        QTest::newRow("the operator goes back") << false;
    }
    void cashWarningAsksAtF2AndF9()
    {
        QFETCH(bool, goOn);
        RowDeskFixture f;
        warnOnlyOfCash(f);
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"6000", ""}});
        ModalAnswerer answers;
        answers.then([](QWidget *window) {
            QTest::keyClicks(window->focusWidget(), QStringLiteral("6000"));
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
            QTest::keyClick(window->focusWidget(), Qt::Key_F2);
        });
        answers.then(answerYes);
        f.key(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 2);
        QVERIFY(answers.seen().at(1).text.endsWith("Proseguire comunque con il contante?"));
        QCOMPARE(labelText(f, "Legenda"),
                 QString("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita"));

        QString focusAgain;
        if (goOn) {
            answers.then(answerYes);
        } else {
            answers.thenKey(Qt::Key_Return); // No, the default
            answers.on(desk::test::TransferWindow, [&focusAgain](QWidget *window) {
                focusAgain = window->focusWidget()->objectName();
                QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
            });
        }
        f.key(Qt::Key_F9);
        QTRY_VERIFY2(answers.finished(), qPrintable(answers.status()));
        QVERIFY(answers.seen().at(2).text.contains("6.000,00 Euro"));
        QCOMPARE(f.count("Movimenti"), goOn ? 1 : 0);
        QCOMPARE(f.count("Finanziario"), goOn ? 1 : 0);
        if (!goOn)
            QCOMPARE(focusAgain, QStringLiteral("cashEuroBox"));
    }

    void squaringChoices_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("movements");
        QTest::addColumn<double>("drawerEuro");
        QTest::addColumn<int>("columnRows");
        QTest::newRow("Torna") << int(Qt::Key_T) << 0 << 0.0 << 0;
        QTest::newRow("Resto") << int(Qt::Key_R) << 1 << 120.0 << 1;
        QTest::newRow("Compensa") << int(Qt::Key_C) << 1 << 100.0 << 2;
        QTest::newRow("Forza") << int(Qt::Key_F) << 1 << 100.0 << 1;
    }
    void squaringChoices()
    {
        QFETCH(int, key);
        QFETCH(int, movements);
        QFETCH(double, drawerEuro);
        QFETCH(int, columnRows);
        RowDeskFixture f;
        f.typeHeader("VS01", "RIMBORSO SPESE", "12");
        f.typeAmounts({{"120", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("100"));
        f.key(Qt::Key_F2);
        answers.thenKey(Qt::Key(key));
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QString("€uro 20"));
        QCOMPARE(f.count("Movimenti"), movements);
        QCOMPARE(f.count("Colonne"), columnRows);
        if (movements) {
            QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), drawerEuro);
            QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 120.0);
            // The next registration starts from the bare column list: no amount, no compensation
            // row, the next number.
            QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00043"));
            QCOMPARE(f.count("ColonneTmp"), 5);
            QCOMPARE(f.count("ColonneTmp", 43), 5);
            QVERIFY(f.value("ColonneTmp", "Colonna", 43,
                            "(ColonnaEntrata <> 0 OR ColonnaUscita <> 0 OR Polizza <> '00000000')")
                        .isNull());
        } else {
            QCOMPARE(labelText(f, "registrationNumberLabel"),
                     QString("00042")); // the registration is kept
            QCOMPARE(f.dm().columnRows().recordCount(), 5);
        }
        if (columnRows == 2) {
            QCOMPARE(f.value("Colonne", "Polizza", 42, "ColonnaUscita <> 0").toString(),
                     QString("99999999"));
            QCOMPARE(f.value("Colonne", "ColonnaUscita", 42, "Polizza = '99999999'").toDouble(),
                     20.0);
            QCOMPARE(
                f.value("Colonne", "DescrizioneOperazione", 42, "Polizza = '99999999'").toString(),
                QString("RIMBORSO SPESE       (Acc/Add)"));
        }
    }

    void carryForwardIsNumberZeroOncePerDay()
    {
        RowDeskFixture f;
        f.typeHeader("MO01", "RIPORTO", "");
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("0"));
        f.typeAmounts({{"500", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("500"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 0), 1);
        QCOMPARE(f.counter(), 41); // the carry-forward never moves the counter
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00042"));

        f.box("causaleBox")->setFocus(Qt::OtherFocusReason);
        f.typeAndTab("MO01");
        QVERIFY(answers.waitForCount(2));
        QCOMPARE(answers.seen().at(1).text, QString("Riporto saldi già effettuato!"));
        QTRY_COMPARE(labelText(f, "registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.count("Movimenti"), 1);
    }

    // The carry-forward proposes what the desk's last closing before the day left on each
    // column, not what was posted on that day after it, nor an older closing's, nor another
    // desk's; the operator types over what differs.
    void carryForwardProposesTheLastClosingsBalances()
    {
        RowDeskFixture f;
        const QDate before(2024, 12, 13);
        const auto row = [&](int desk, int number, const QDate &day, const char *column,
                             double entry, double exit) {
            f.aliases().insert("Colonne", {{"Cassa", desk},
                                           {"NumeroRegistrazione", number},
                                           {"DataRegistrazione", day},
                                           {"Colonna", column},
                                           {"ColonnaEntrata", entry},
                                           {"ColonnaUscita", exit}});
        };
        const auto closing = [&](int desk, int number, const QDate &day, int last) {
            f.aliases().insert("Chiusure", {{"Cassa", desk},
                                            {"NumeroChiusura", number},
                                            {"DataRegistrazione", day},
                                            {"ARegistrazione", last}});
        };
        closing(1, 2, before.addDays(-1), 3);
        row(1, 3, before.addDays(-1), "VARI", 70.0, 0.0);
        row(1, 0, before, "AGEN", 1000.0, 0.0);
        row(1, 5, before, "AGEN", 250.0, 50.0);
        row(1, 5, before, "RITA", 0.0, 30.0);
        row(1, 6, before, "IORD", 10.0, 10.0); // nets to nothing
        closing(1, 3, before, 6);
        row(1, 7, before, "AGEN", 999.0, 0.0); // after the closing
        row(2, 9, before, "ASSI", 400.0, 0.0);
        closing(2, 1, before, 9);

        f.typeHeader("MO01", "RIPORTO", "");
        QCOMPARE(f.text("entryAmountBox"), QString("1.200,00"));
        QCOMPARE(labelText(f, "operationTotalLabel"), QString("1.170,00"));
        Table rows(FondoDatLocale, "ColonneTmp.DB");
        rows.open();
        for (const char *column : {"IORD", "ASSI", "VARI"}) {
            QVERIFY(rows.locate("Colonna", column));
            QCOMPARE(rows.fieldByName("ColonnaEntrata").asFloat(), 0.0);
            QCOMPARE(rows.fieldByName("ColonnaUscita").asFloat(), 0.0);
        }
        rows.close();
        f.typeAmounts({{"1100", ""}}); // AGEN changed; RITA's exit kept
        ModalAnswerer answers;
        answers.then(settleInCash("1070"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 0), 1);
        QCOMPARE(f.count("Colonne", 0), 3); // with the day before's carry-forward
        QCOMPARE(f.value("Colonne", "ColonnaEntrata", 0,
                         "Colonna = 'AGEN' AND DataRegistrazione = '2024-12-14'")
                     .toDouble(),
                 1100.0);
        QCOMPARE(f.value("Colonne", "ColonnaUscita", 0,
                         "Colonna = 'RITA' AND DataRegistrazione = '2024-12-14'")
                     .toDouble(),
                 30.0);
    }

    void replacingTheCarryForwardRestoresTheNumber()
    {
        RowDeskFixture f;
        f.typeAndTab("MO01");
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("0"));
        f.box("causaleBox")->setFocus(Qt::OtherFocusReason);
        f.typeAndTab("VS01");
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00042"));
        QCOMPARE(f.dm().header().fieldByName("NumeroRegistrazione").asInteger(), 42);
    }

    void escapeAbandonsTheRegistration()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "DA BUTTARE", "12");
        f.typeAmounts({{"75", ""}});
        f.key(Qt::Key_Escape);
        QCOMPARE(f.count("Movimenti"), 0);
        QCOMPARE(f.text("causaleBox"), QString());
        QCOMPARE(labelText(f, "operationTotalLabel"), QString());
        Table rows(FondoDatLocale, "ColonneTmp.DB");
        rows.open();
        QVERIFY(rows.locate("Colonna", "AGEN"));
        QCOMPARE(rows.fieldByName("ColonnaEntrata").asFloat(), 0.0);
        QCOMPARE(QApplication::focusWidget(), f.box("causaleBox"));
    }

    // Confirming: nothing the registration is made of can change on its way to F9, however the
    // operator tries to reach a box.
    void confirmModeLetsNoBoxChange_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Shift+Tab") << "backtab";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click on the entry amount") << "click";
        QTest::newRow("caption's shortcut Alt+C") << "shortcut";
    }
    void confirmModeLetsNoBoxChange()
    {
        QFETCH(QString, way);
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "");
        f.typeAmounts({{"100", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("100"));
        f.key(Qt::Key_F2);
        QCOMPARE(f.focused(), f.box("confirmFocusBox"));
        QWidget *entry = f.box("entryAmountBox");
        if (way == "backtab")
            f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        else if (way == "tab")
            f.key(Qt::Key_Tab);
        else if (way == "click")
            QTest::mouseClick(entry, Qt::LeftButton);
        else
            f.key(Qt::Key_C, Qt::AltModifier);
        QCOMPARE(f.focused(), f.box("confirmFocusBox"));
        QVERIFY(!entry->isEnabled());
        f.type("7");
        QCOMPARE(f.value("ColonneTmp", "ColonnaEntrata", 42, "Colonna = 'AGEN'").toDouble(), 100.0);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 1); // squared: no question
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 100.0);
        QCOMPARE(f.value("Colonne", "ColonnaEntrata", 42, "Colonna = 'AGEN'").toDouble(), 100.0);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 100.0);
        QVERIFY(entry->isEnabled()); // the next registration is typed again
        QCOMPARE(QApplication::focusWidget(), f.box("causaleBox"));
    }

    // An amount still in its box when F9 comes is part of the registration: the squaring and its
    // question follow it. F9 stays on after a registration is abandoned while confirming.
    void amountLeftInItsBoxCountsAtF9()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "PRIMA", "");
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        f.key(Qt::Key_F2); // nothing to settle: confirming
        f.key(Qt::Key_Escape);
        f.typeHeader("VS01", "SECONDA", "");
        f.type("30");
        ModalAnswerer answers;
        answers.thenKey(Qt::Key_T);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.titles(), QStringList({"€uro 30"}));
        QCOMPARE(f.count("Movimenti"), 0);
        QCOMPARE(f.value("ColonneTmp", "ColonnaEntrata", 42, "Colonna = 'AGEN'").toDouble(), 30.0);
    }

    // The settlement shown on the screen (its squaring read), then changed through the settlement
    // tables' verbs: the books get it as changed, not as it was read.
    void settlementChangedAfterItWasShownIsPostedAsChanged_data()
    {
        QTest::addColumn<bool>("byCheque");
        QTest::addColumn<double>("cashEuro");
        QTest::addColumn<double>("chequesEuro");
        QTest::newRow("the cash typed again") << false << 100.0 << 0.0;
        QTest::newRow("a cheque added") << true << 60.0 << 40.0;
    }
    void settlementChangedAfterItWasShownIsPostedAsChanged()
    {
        QFETCH(bool, byCheque);
        QFETCH(double, cashEuro);
        QFETCH(double, chequesEuro);
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"100", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("60"));
        f.key(Qt::Key_F2);
        QCOMPARE(f.dm().readMovements().settlement.drawer.cashEuro, 60.0);
        desk::settlement::SettlementTables &settlement = f.dm().settlementTables();
        if (byCheque) {
            settlement.beginCheque();
            settlement.cheques().setValue("ABI", "0306");
            settlement.cheques().setValue("CAB", "01600");
            settlement.cheques().setValue("ImportoEuro", 40.0);
            settlement.keepCheques();
        } else {
            settlement.editDrawer();
            settlement.drawer().setValue("ContanteEuro", 100.0);
            settlement.storeDrawer();
        }
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 1); // squared: no question
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), cashEuro);
        QCOMPARE(f.value("Finanziario", "AssegnoEuro", 42).toDouble(), chequesEuro);
        QCOMPARE(f.count("Assegni", 42), byCheque ? 1 : 0);
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
    }

    // A cheque typed, then the settlement abandoned with ESC and done again in cash: the cheque
    // goes with the settlement it belonged to, and the books get the cash alone.
    void abandonedChequesAreNotPosted()
    {
        using namespace desk::test; // the settlement windows' keys
        RowDeskFixture f;
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"100", ""}});
        ModalAnswerer abandoned(ModalAnswerer::StepsOnly);
        abandoned
            .on(TransferWindow,
                [](QWidget *) {
                    press(Qt::Key_Return);
                    press(Qt::Key_Return);
                    type("S");
                    press(Qt::Key_Return); // the cheque list opens
                })
            .on(ChequeList,
                [](QWidget *) {
                    type("100");
                    press(Qt::Key_Tab); // a Euro amount skips the Lire box
                    press(Qt::Key_Tab); // an empty payment type becomes "B"
                    type("1512");
                    press(Qt::Key_Tab);
                    press(Qt::Key_F2); // the cheque kept, the list ends
                })
            .on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
        f.key(Qt::Key_F2);
        QVERIFY2(abandoned.finished(), qPrintable(abandoned.status()));
        QCOMPARE(f.count("AssegniTmp"), 0);

        ModalAnswerer inCash(ModalAnswerer::StepsOnly);
        inCash.on(TransferWindow, [](QWidget *) {
            type("100");
            press(Qt::Key_F2);
            press(Qt::Key_F2);
        });
        f.key(Qt::Key_F2);
        QVERIFY2(inCash.finished(), qPrintable(inCash.status()));
        ModalAnswerer answers;
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.count("Assegni"), 0);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 100.0);
        QCOMPARE(f.value("Finanziario", "AssegnoEuro", 42).toDouble(), 0.0);
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00042 registrata, totale 100,00"));
    }

    // Two cards typed with the keys through the transfer window's card line, on two circuits
    // and two terminals, and F9: the card rows and each terminal's row reach the books, sealed.
    void cardsTypedWithTheKeysArePosted_data() { TempAliases::addEngineRows(); }
    void cardsTypedWithTheKeysArePosted()
    {
        using namespace desk::test; // the settlement windows' keys
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        RowDeskFixture f("NO", engine);
        f.aliases().addCardTerminals();
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"150", ""}});
        const auto typeCard = [](const QStringList &boxes) {
            for (const QString &text : boxes) {
                if (!text.isEmpty())
                    type(text);
                press(Qt::Key_Tab);
            }
        };
        ModalAnswerer settle(ModalAnswerer::StepsOnly);
        settle
            .on(TransferWindow,
                [](QWidget *) {
                    press(Qt::Key_F3);
                    type("S");
                    press(Qt::Key_Return); // the card list opens
                })
            .on("desk::settlement::CardListDialog",
                [&](QWidget *) {
                    typeCard({"100", "VISA", "", "000123", "A1B2C3", "0042"});
                    typeCard({"", "MASTERCARD", "30041528", "000124", "Z9Y8"});
                    type("9876");
                    press(Qt::Key_F2);
                })
            .on(TransferWindow, [](QWidget *) {
                press(Qt::Key_F2);
                press(Qt::Key_F2);
            });
        f.key(Qt::Key_F2);
        QVERIFY2(settle.finished(), qPrintable(settle.status()));
        ModalAnswerer answers;
        f.key(Qt::Key_F9);
        QCOMPARE(answers.texts(), QStringList());
        QCOMPARE(f.count("PagamentiCarta", 42), 2);
        QCOMPARE(f.value("PagamentiCarta", "UltimeCifre", 42).toString(), QString("0042"));
        QCOMPARE(f.count("Finanziario", 42), 2);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 100.0);
        QCOMPARE(f.value("Finanziario", "CausaleMastrino", 42).toString(), QString("CART"));
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
        QCOMPARE(f.count("PagamentiCartaTmp"), 0); // the next registration starts without cards
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00042 registrata, totale 150,00"));
    }

    void emptyRegistrationIsRefused()
    {
        RowDeskFixture f;
        f.typeHeader("VS01", "", "");
        ModalAnswerer answers;
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.texts(), QStringList({"Non è stata movimentata nessuna colonna!"}));
        QCOMPARE(answers.titles(), QStringList({"Attenzione"}));
        QCOMPARE(f.count("Movimenti"), 0);
    }

    // The window system shows a lookup's and a message box's own caption, nothing appended.
    void windowsShowTheirOwnCaptions()
    {
        RowDeskFixture f;
        ModalAnswerer answers;
        QStringList shown;
        const auto record = [&shown](Qt::Key key) {
            return [&shown, key](QWidget *window) {
                shown << shownTitle(window);
                ModalAnswerer::pressKey(window, key);
            };
        };
        answers.then(record(Qt::Key_Escape));
        f.key(Qt::Key_F4);
        f.typeHeader("VS01", "", "");
        answers.then(record(Qt::Key_Return));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(shown, (QStringList{"Ricerca Causali Mastrino                       (INVIO "
                                     "Conferma - ESC Abbandona)",
                                     "Attenzione"}));
    }

    void lookupsFillTheHeader()
    {
        RowDeskFixture f;
        ModalAnswerer answers;
        answers.then([](QWidget *lookup) {
            QTest::keyClick(lookup->focusWidget(), Qt::Key_Down);
            QTest::keyClick(lookup->focusWidget(), Qt::Key_Return);
        });
        f.key(Qt::Key_F4);
        QCOMPARE(f.dm().header().fieldByName("CausaleMastrino").asString(), QString("PR05"));
        QCOMPARE(f.text("causaleDescriptionBox"), QString("PRELIEVO"));

        f.box("agentBox")->setFocus(Qt::OtherFocusReason);
        answers.then([](QWidget *lookup) {
            QTest::keyClick(lookup->focusWidget(),
                            Qt::Key_Tab); // from the code box to the name box
            QTest::keyClicks(lookup->focusWidget(), "rosse");
            QTest::keyClick(lookup->focusWidget(),
                            Qt::Key_Return); // leaves the box: on to the grid
            QTest::qWait(20);                // once the focus change is done
            QTest::keyClick(lookup->focusWidget(), Qt::Key_Return); // chooses
        });
        f.key(Qt::Key_F4);
        QCOMPARE(f.dm().header().fieldByName("Agente").asString(), QString("31"));
        f.key(Qt::Key_Tab); // leaving the box confirms the agent and takes the withholding
        QCOMPARE(f.dm().header().fieldByName("ImpR").asString(), QString("7,5"));
        QCOMPARE(f.text("agentNameBox"), QString("ROSSETTI ANNA"));
    }

    // With the accounting link on, each agents'-column movement of a posted registration becomes
    // one ledger entry, made once the registration is safe.
    void agentsColumnBecomesLedgerEntries_data()
    {
        QTest::addColumn<QString>("flagCoge");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("screens");
        QTest::addColumn<QList<double>>("entries");
        QTest::addColumn<QList<double>>("exits");
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("agent with withholding") << "SI"
                                                << "VS01"
                                                << "120" << 0 << 1 << QList<double>{120.0}
                                                << QList<double>{0.0} << QStringList{"200112"};
        QTest::newRow("compensation row, no agent")
            << "SI"
            << "VS01"
            << "80" << int(Qt::Key_C) << 2 << QList<double>{120.0, 0.0} << QList<double>{0.0, 40.0}
            << QStringList{"200112", "2001"};
        QTest::newRow("link off") << "NO"
                                  << "VS01"
                                  << "120" << 0 << 0 << QList<double>{} << QList<double>{}
                                  << QStringList{};
        QTest::newRow("carry-forward")
            << "SI"
            << "MO01"
            << "120" << 0 << 0 << QList<double>{} << QList<double>{} << QStringList{};
    }
    void agentsColumnBecomesLedgerEntries()
    {
        QFETCH(QString, flagCoge);
        QFETCH(QString, reason);
        QFETCH(QString, cash);
        QFETCH(int, choice);
        QFETCH(int, screens);
        QFETCH(QList<double>, entries);
        QFETCH(QList<double>, exits);
        QFETCH(QStringList, accounts);
        RowDeskFixture f(flagCoge);
        f.addLedgerReason("VERSAMENTO AGENTE");
        f.typeHeader(reason, "VERSAMENTO", "12");
        f.typeAmounts({{"100", ""}, {"20", ""}}); // AGEN and RITA
        ModalAnswerer answers;
        answers.then(settleInCash(cash));
        f.key(Qt::Key_F2);
        if (choice)
            answers.thenKey(Qt::Key(choice));
        f.answerLedgerScreens(answers, screens);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.titles().count("Aggancio Contabile"), screens);
        QCOMPARE(f.count("Movimenti"), 1);
        QCOMPARE(f.count("Coge"), screens);
        QSqlQuery q(Database::of(FondoDat).connection());
        QVERIFY(q.exec(
            "SELECT ImportoEntrata, ImportoUscita, Conto, Causale, Flag, NumeroRegistrazione "
            "FROM Coge ORDER BY RecId"));
        for (int i = 0; i < screens; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), entries[i]);
            QCOMPARE(q.value(1).toDouble(), exits[i]);
            QCOMPARE(q.value(2).toString(), accounts[i]);
            QCOMPARE(q.value(3).toString(), QString("V01"));
            QCOMPARE(q.value(4).toInt(), 0);
            QCOMPARE(q.value(5).toInt(), 42);
        }
    }

    // Another workstation on the same cash desk took numbers while this registration was being
    // composed: the posting says which number it got where the operator looks, without a box, and
    // the next posting that nobody overtook says its own number in the status bar alone.
    void overtakenNumberIsToldWithoutABox()
    {
        RowDeskFixture f;
        ModalAnswerer answers;
        const auto postGiro = [&f] {
            f.typeHeader("VS01", "GIROCONTO", "");
            f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
            f.key(Qt::Key_F2);
            f.key(Qt::Key_F9);
        };
        Database::of(FondoDat).exec("UPDATE IntestazioneAgenzia SET NumRegCassa1 = 44");
        postGiro();
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(f.count("Movimenti", 45), 1);
        const QString notice("Il numero 00042 è stato usato nel frattempo da un'altra postazione: "
                             "la registrazione è stata registrata con il numero 00045");
        QCOMPARE(f.screen().deskStatusBar()->notice(), notice + ", totale 0,00.");
        QCOMPARE(labelText(f, "postingNoticeLabel"), notice + ".");
        QVERIFY(f.box("postingNoticeLabel")->isVisible());
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00046"));

        postGiro();
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(f.count("Movimenti", 46), 1);
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00046 registrata, totale 0,00"));
        QVERIFY(!f.box("postingNoticeLabel")->isVisible());
    }

    // The working day moved on while a registration was typed (another desk sharing the date
    // opened the next day): the posting takes the new date and the next registration shows the
    // date the posting took, on each engine.
    void nextRegistrationShowsTheDateTaken_data() { TempAliases::addEngineRows(); }
    void nextRegistrationShowsTheDateTaken()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        RowDeskFixture f(QStringLiteral("NO"), engine);
        ModalAnswerer answers;
        f.typeHeader("VS01", "GIROCONTO", "");
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        const std::unique_ptr<Database> other(
            Database::openExtra(FondoDat, QStringLiteral("other-desk")));
        other->exec("UPDATE IntestazioneAgenzia SET DataDiLavoro = '2024-12-16'");
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(Database::of(FondoDat)
                     .readRow("SELECT DataRegistrazione FROM Movimenti")
                     .value(0)
                     .toDate(),
                 QDate(2024, 12, 16));
        QCOMPARE(labelText(f, "registrationDateLabel"), QString("16/12/2024"));
        QCOMPARE(f.dm().header().fieldByName("DataRegistrazione").asDate(), QDate(2024, 12, 16));
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00043"));
    }

    // The number shown for the registration being composed is read again whenever the window
    // comes back to the operator; the carry-forward keeps its 0.
    void numberShownIsRefreshedOnActivation_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("header");
        QTest::newRow("ordinary registration") << "VS01"
                                               << "00051" << 51;
        QTest::newRow("carry-forward") << "MO01"
                                       << "0" << 0;
    }
    void numberShownIsRefreshedOnActivation()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        QFETCH(int, header);
        RowDeskFixture f;
        f.typeAndTab(reason);
        Database::of(FondoDat).exec("UPDATE IntestazioneAgenzia SET NumRegCassa1 = 50");
        QWidget elsewhere; // another window takes the operator away, then the screen is back
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QApplication::setActiveWindow(&f.screen());
        QTRY_COMPARE(labelText(f, "registrationNumberLabel"), shown);
        QCOMPARE(f.dm().header().fieldByName("NumeroRegistrazione").asInteger(), header);
        QCOMPARE(f.focused(),
                 f.box("operationDescriptionBox")); // the operator stays where they were
    }

    // Leaving the program with a registration half typed asks first; No keeps the operator where
    // they were, an empty registration leaves at once.
    void leavingWithWorkTypedAsksFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing typed, Space on Uscita") << ""
                                                        << "space" << false << false;
        QTest::newRow("reason typed, Space on Uscita, No") << "reason"
                                                           << "space" << false << true;
        QTest::newRow("reason typed, Space on Uscita, Sì") << "reason"
                                                           << "space" << true << true;
        QTest::newRow("amount typed, Alt+U, No") << "amount"
                                                 << "alt+u" << false << true;
        QTest::newRow("amount stored, window closed, No") << "stored"
                                                          << "close" << false << true;
        QTest::newRow("agent typed, window closed, Sì") << "agent"
                                                        << "close" << true << true;
    }
    void leavingWithWorkTypedAsksFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        RowDeskFixture f;
        if (typed == "reason") {
            QTest::keyClicks(f.focused(), "VS01");
        } else if (typed == "agent") {
            f.box("agentBox")->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(f.focused(), "12");
        } else if (typed != "") {
            f.typeHeader("", "", "");
            QTest::keyClicks(f.focused(), "75");
            if (typed == "stored")
                f.key(Qt::Key_Down); // the row is posted, the box moves to an empty row
        }
        if (how == "space")
            f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *before = f.focused();
        if (how == "space")
            QCOMPARE(static_cast<QPushButton *>(before)->text(), QString("&Uscita"));

        ModalAnswerer answers;
        if (yes)
            answers.then([](QWidget *box) {
                static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            });
        if (how == "space")
            f.key(Qt::Key_Space);
        else if (how == "alt+u")
            f.key(Qt::Key_U, Qt::AltModifier);
        else
            f.screen().close();
        if (asked) {
            QVERIFY(answers.waitForCount(1));
            QCOMPARE(answers.texts(), QStringList{"La registrazione in corso non è stata "
                                                  "registrata: uscire comunque?"});
            QCOMPARE(answers.titles(), QStringList{"Attenzione"});
        } else {
            QTest::qWait(200); // Alt+U clicks the button a moment later
            QCOMPARE(answers.seen().size(), 0);
        }
        const bool leaves = !asked || yes;
        QTRY_COMPARE(f.screen().isVisible(), !leaves);
        if (!leaves) {
            QCOMPARE(f.focused(), before);
            QCOMPARE(f.count("Movimenti"), 0);
        }
    }

    // A posting that fails part way leaves nothing of the registration and the counter as it was;
    // once the cause is gone the operator posts again.
    void failedPostingLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("message");
        QTest::newRow("key violation")
            << "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione) "
               "VALUES (1, 42, '2024-12-14')"
            << "DELETE FROM Movimenti"
            << "Violazione di chiave";
        QTest::newRow("missing table") << "ALTER TABLE Finanziario RENAME TO FinanziarioAltrove"
                                       << "ALTER TABLE FinanziarioAltrove RENAME TO Finanziario"
                                       << "Tabella inesistente";
        // Told as refused, not as a lost connection as the engine's driver would have it.
        QTest::newRow("write refused by a trigger")
            << "CREATE TRIGGER RifiutaColonne BEFORE INSERT ON Colonne "
               "BEGIN SELECT RAISE(ABORT, 'colonne chiuse'); END"
            << "DROP TRIGGER RifiutaColonne"
            << "L'archivio FondoDat ha rifiutato la scrittura (INSERT Colonne): colonne chiuse";
    }
    void failedPostingLeavesNoTrace()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, remedy);
        QFETCH(QString, message);
        RowDeskFixture f;
        Database::of(FondoDat).exec(blocker);
        const int before = f.count("Movimenti");
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"70", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("70"));
        f.key(Qt::Key_F2);
        f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), 2); // the settlement, then the error box
        QCOMPARE(answers.seen().at(1).icon, QMessageBox::Critical);
        QVERIFY2(answers.seen().at(1).text.startsWith(message),
                 qPrintable(answers.seen().at(1).text));
        QCOMPARE(f.count("Movimenti"), before);
        QCOMPARE(f.count("Colonne"), 0);
        QCOMPARE(f.counter(), 41);
        QCOMPARE(f.dm().settlementTables().drawer().isOpen()
                     ? f.dm().settlementTables().drawer().recordCount()
                     : 1,
                 1); // work tables kept

        Database::of(FondoDat).exec(remedy);
        f.key(Qt::Key_F9);
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 70.0);
        QCOMPARE(f.counter(), 42);
    }

    // The books' server restarts under the open program. An F9 while it is away is refused with
    // nothing written and the registration stays on the screen; one whose posting is under way
    // when the connection goes is looked for in the books before anything is said: found, it is
    // posted; out of reach, the operator is told it is not known, and the next F9 finds it
    // rather than posting it twice. The first F9 once the server is back posts the registration
    // whole, on a connection opened again, with no further box.
    void postsAfterTheServerRestarts_data()
    {
        QTest::addColumn<QString>("outageKind");
        QTest::addColumn<QString>("told"); // how the first F9's box starts; empty: no box
        const QString nothing =
            "Collegamento con l'archivio FondoDat perso: nulla è stato scritto.";
        const QString unknown = "Collegamento con l'archivio FondoDat perso mentre la "
                                "registrazione veniva scritta: non è stato possibile sapere se è "
                                "stata scritta.";
        QTest::newRow("F9 while the server is away") << "away" << nothing;
        QTest::newRow("server stopped as the posting is sent") << "stopped as sent" << unknown;
        QTest::newRow("server stopped as the commit answers") << "stopped at commit" << unknown;
        QTest::newRow("connection dropped as the commit answers") << "dropped at commit"
                                                                  << "";
        QTest::newRow("connection dropped as the posting is sent") << "dropped as sent" << nothing;
        QTest::newRow("idle across the restart") << "idle"
                                                 << "";
    }
    void postsAfterTheServerRestarts()
    {
        QFETCH(QString, outageKind);
        QFETCH(QString, told);
        DESK_SKIP_WITHOUT_SERVER(TempAliases::Engine::Postgres);
        RowDeskFixture f(QStringLiteral("NO"), TempAliases::Engine::Postgres);
        EngineOutage outage(f.aliases());
        DESK_SKIP_WITHOUT_OUTAGE(outage);
        f.typeHeader("VS01", "VERSAMENTO", "12");
        f.typeAmounts({{"70", ""}});
        ModalAnswerer answers;
        answers.then(settleInCash("70"));
        f.key(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 1);

        const bool idle = outageKind == QLatin1String("idle");
        if (outageKind == QLatin1String("stopped as sent"))
            outage.beginBeforeStatement(1);
        else if (outageKind == QLatin1String("stopped at commit"))
            outage.dropAfterNextCommit(true);
        else if (outageKind == QLatin1String("dropped at commit"))
            outage.dropAfterNextCommit();
        else if (outageKind == QLatin1String("dropped as sent"))
            outage.dropBeforeStatement(1);
        else
            outage.begin();
        if (!idle) {
            f.key(Qt::Key_F9);
            if (told.isEmpty()) { // found in the books: posted, said in the status bar
                QCOMPARE(answers.seen().size(), 1);
                QCOMPARE(f.screen().deskStatusBar()->notice(),
                         QString("Registrazione n. 00042 registrata, totale 70,00"));
            } else {
                QCOMPARE(answers.seen().size(), 2);
                QCOMPARE(answers.seen().at(1).icon, QMessageBox::Critical);
                QVERIFY2(answers.seen().at(1).text.startsWith(told),
                         qPrintable(answers.seen().at(1).text));
                QCOMPARE(f.text("causaleBox"), QString("VS01"));
                QCOMPARE(f.value("ColonneTmp", "ColonnaEntrata", 42, "Colonna = 'AGEN'").toDouble(),
                         70.0);
                QCOMPARE(f.count("CassettoTmp"), 1);
            }
        }
        if (!outageKind.startsWith("dropped"))
            outage.end();
        if (outageKind == QLatin1String("away") || outageKind == QLatin1String("dropped as sent")) {
            // nothing of the refused F9
            QCOMPARE(f.count("Movimenti"), 0);
            QCOMPARE(f.count("Colonne"), 0);
            QCOMPARE(f.counter(), 41);
        }

        const int boxes = answers.seen().size();
        if (outageKind != QLatin1String("dropped at commit"))
            f.key(Qt::Key_F9);
        QCOMPARE(answers.seen().size(), boxes);
        QCOMPARE(f.count("Movimenti"), 1);
        QCOMPARE(f.value("Movimenti", "TotaleOperazione", 42).toDouble(), 70.0);
        QCOMPARE(f.count("Colonne"), 1);
        QCOMPARE(f.value("Colonne", "ColonnaEntrata", 42).toDouble(), 70.0);
        QCOMPARE(f.count("Finanziario"), 1);
        QCOMPARE(f.value("Finanziario", "ContanteEuro", 42).toDouble(), 70.0);
        QCOMPARE(f.counter(), 42);
        QCOMPARE(labelText(f, "registrationNumberLabel"), QString("00043"));
        QCOMPARE(f.screen().deskStatusBar()->notice(),
                 QString("Registrazione n. 00042 registrata, totale 70,00"));
    }

    // Each start finds the drawer empty and laid out as the schema says, whatever an earlier run
    // left: rows of a run that did not end, an older layout, no drawer at all. Each end empties it.
    void drawerFoundEmptyAtStart_data()
    {
        QTest::addColumn<QStringList>("leftBehind");
        QTest::newRow("rows of a run that did not end") << QStringList();
        QTest::newRow("an older layout")
            << QStringList{"ALTER TABLE CassettoTmp DROP COLUMN DataEc"};
        QTest::newRow("no drawer") << QStringList{"DROP TABLE CassettoTmp"};
    }

    void drawerFoundEmptyAtStart()
    {
        QFETCH(QStringList, leftBehind);
        RowDeskFixture f;
        f.aliases().insert("CassettoTmp", {{"Cassa", 1}, {"ContanteEuro", 70.0}});
        Database &work = Database::of(FondoDatLocale);
        for (const QString &sql : leftBehind)
            work.exec(sql);
        {
            const desk::rowdesk::RowDeskData restarted;
            QCOMPARE(f.count("CassettoTmp"), 0);
            QVERIFY(Schema::matchesLayout(work, *Schema::find("CassettoTmp")));
            f.aliases().insert("CassettoTmp", {{"Cassa", 1}, {"ContanteEuro", 20.0}});
        }
        QCOMPARE(f.count("CassettoTmp"), 0);
    }
};

int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv);
    RowDeskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rowdesk.moc"
