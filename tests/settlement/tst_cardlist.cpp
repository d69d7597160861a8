// The card line of the transfer window and its card list, with the keys, over the work tables of
// a registration of 125,50 Euro: cards on two circuits and two terminals, the desk's terminal
// proposed, the card's last four digits and never more, ESC dropping every card.

#include "SettlementTestHost.h"
#include "SettlementTesting.h"

#include "tests/support/DeskTestMain.h"
#include "tests/support/HelpPages.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>

#include <memory>

using namespace desk::test;

namespace {

inline constexpr auto CardList = "desk::settlement::CardListDialog";

// One card from its amount box: each box typed (empty: left as proposed), then Tab.
void typeCard(const QStringList &boxes)
{
    for (const QString &text : boxes) {
        if (!text.isEmpty())
            type(text);
        press(Qt::Key_Tab);
    }
}

} // namespace

class TestCardList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_aliases = std::make_unique<TempAliases>();
        m_aliases->addAgency();
        m_aliases->addCardTerminals();
        m_aliases->insert("ColonneTmp",
                          {{"Colonna", "AGEN"}, {"ColonnaEntrata", 125.5}, {"ColonnaUscita", 0.0}});
        m_host = std::make_unique<SettlementTestHost>();
    }
    void cleanup()
    {
        m_host.reset();
        m_aliases.reset();
    }

    // F3, "S": the list, each new card proposing what is left on the desk's terminal; F2 keeps
    // the cards and the card total squares the registration.
    void cardsOnTwoCircuits()
    {
        QString prefilled, terminal, second, total, flag;
        ModalAnswerer script(ModalAnswerer::StepsOnly);
        script.on(TransferWindow, [](QWidget *) {
            press(Qt::Key_F3);
            type("S");
            press(Qt::Key_Tab);
        });
        script.on(CardList, [&](QWidget *list) {
            prefilled = textOf(list, "amountBox");
            terminal = textOf(list, "terminalBox");
            typeCard({"100", "visa", "", "000123", "a1b2c3", "0042"});
            second = textOf(list, "amountBox");
            typeCard({"", "PAGOBANCOMAT", "30041528", "000124", "Z9Y8", ""});
            type("9876");
            press(Qt::Key_F2);
        });
        script.on(TransferWindow, [&](QWidget *window) {
            total = textOf(window, "cardsEuroBox");
            flag = textOf(window, "cardListQuestionBox");
            press(Qt::Key_F2);
            press(Qt::Key_F2);
        });
        m_host->settle();
        QVERIFY2(script.finished(), qPrintable(script.status()));

        QCOMPARE(prefilled, QString("125,50"));
        QCOMPARE(terminal, QString("30041527"));
        QCOMPARE(second, QString("25,50"));
        QCOMPARE(total, QString("125,50"));
        QCOMPARE(flag, QString("S"));
        QStringList cards;
        for (const QVariantMap &row : rowsOf("PagamentiCartaTmp"))
            cards << QStringList{row["Circuito"].toString(),
                                 row["Terminale"].toString(),
                                 row["NumeroOperazione"].toString(),
                                 row["CodiceAutorizzazione"].toString(),
                                 row["UltimeCifre"].toString(),
                                 QString::number(row["Importo"].toDouble())}
                         .join('|');
        QCOMPARE(cards, (QStringList{"VISA|30041527|000123|A1B2C3|0042|100",
                                     "PAGOBANCOMAT|30041528|000124|Z9Y8|9876|25.5"}));
        QCOMPARE(rowsOf("CassettoTmp").value(0).value("CartaEuro").toDouble(), 125.5);
        QCOMPARE(m_host->computeSquaring(), 0.0);
    }

    // The last-digits box takes four digits and nothing more: a longer number is refused whole,
    // never cut to its first four.
    void lastDigitsRefuseALongerNumber_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed, the fifth digit refused") << "type"
                                                        << "41111"
                                                        << "4111";
        QTest::newRow("a whole card number pasted") << "paste"
                                                    << "4111111111111111"
                                                    << "";
        QTest::newRow("four digits pasted") << "paste"
                                            << "0042"
                                            << "0042";
        QTest::newRow("letters typed") << "type"
                                       << "12a4"
                                       << "124";
        QTest::newRow("a whole card number dropped") << "drop"
                                                     << "5500000000000004"
                                                     << "";
    }
    void lastDigitsRefuseALongerNumber()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QString shown;
        ModalAnswerer script(ModalAnswerer::StepsOnly);
        script.on(TransferWindow, [](QWidget *) {
            press(Qt::Key_F3);
            type("S");
            press(Qt::Key_Tab);
        });
        script.on(CardList, [&](QWidget *list) {
            auto *box = list->findChild<QLineEdit *>("lastDigitsBox");
            box->setFocus();
            QCoreApplication::processEvents();
            if (how == "type") {
                type(text);
            } else if (how == "paste") {
                QGuiApplication::clipboard()->setText(text);
                press(Qt::Key_V, Qt::ControlModifier);
            } else {
                QMimeData data;
                data.setText(text);
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
                QCoreApplication::sendEvent(box, &drop);
            }
            shown = box->text();
            press(Qt::Key_Escape);
        });
        script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
        m_host->settle();
        QVERIFY2(script.finished(), qPrintable(script.status()));
        QTEST(shown, "shown");
    }

    // ESC drops every card of the registration, from the list or from the transfer window, as it
    // drops the cheques; "N" on the flag drops them too.
    void escDropsTheCards_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("ESC in the card list") << "list";
        QTest::newRow("ESC in the transfer window") << "window";
        QTest::newRow("N on the card flag") << "flag";
    }
    void escDropsTheCards()
    {
        QFETCH(QString, where);
        m_aliases->insert("PagamentiCartaTmp", {{"Circuito", "VISA"},
                                                {"Terminale", "30041527"},
                                                {"NumeroOperazione", "1"},
                                                {"CodiceAutorizzazione", "A1"},
                                                {"UltimeCifre", "0042"},
                                                {"Importo", 20.0}});
        m_aliases->insert("CassettoTmp", {{"Cassa", 1}, {"CartaEuro", 20.0}});
        QString flagShown, flagAfter, totalAfter, focusAfter;
        ModalAnswerer script(ModalAnswerer::StepsOnly);
        script.on(TransferWindow, [&](QWidget *window) {
            flagShown = textOf(window, "cardListQuestionBox");
            if (where == "window") {
                press(Qt::Key_Escape);
                return;
            }
            press(Qt::Key_F3);
            type(where == "list" ? "S" : "N");
            press(Qt::Key_Tab);
            if (where == "flag") {
                flagAfter = textOf(window, "cardListQuestionBox");
                totalAfter = textOf(window, "cardsEuroBox");
                focusAfter = focusedName();
                press(Qt::Key_Tab); // the cheque flag takes no ESC: from the cheques' box
                press(Qt::Key_Escape);
            }
        });
        if (where == "list") {
            script.on(CardList, [](QWidget *) { press(Qt::Key_Escape); });
            script.on(TransferWindow, [&](QWidget *window) {
                flagAfter = textOf(window, "cardListQuestionBox");
                totalAfter = textOf(window, "cardsEuroBox");
                press(Qt::Key_F2);
                press(Qt::Key_F2);
            });
        }
        m_host->settle();
        QVERIFY2(script.finished(), qPrintable(script.status()));
        QCOMPARE(flagShown, QString("S"));
        QVERIFY(rowsOf("PagamentiCartaTmp").isEmpty());
        if (where == "flag")
            QCOMPARE(focusAfter, QString("chequeListQuestionBox"));
        if (where != "window") {
            QCOMPARE(flagAfter, QString("N"));
            QCOMPARE(totalAfter, QString());
        }
        QCOMPARE(rowsOf("CassettoTmp").value(0).value("CartaEuro").toDouble(), 0.0);
    }

    // The circuit is the agency's: a code it does not have, or F4, opens the circuits to pick one
    // with the arrows and Enter; ESC there leaves the code to type again.
    void circuitLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("circuit");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("unknown code, picked") << "XX" << Qt::Key_Tab << "PAGOBANCOMAT"
                                              << "terminalBox";
        QTest::newRow("F4, picked") << "" << Qt::Key_F4 << "PAGOBANCOMAT"
                                    << "terminalBox";
        QTest::newRow("unknown code, ESC") << "XX" << Qt::Key_Tab << "XX"
                                           << "circuitBox";
    }
    void circuitLookup()
    {
        QFETCH(QString, typed);
        QFETCH(Qt::Key, key);
        QFETCH(QString, circuit);
        const bool picks = circuit == "PAGOBANCOMAT";
        QString chosen, focusAfter, listed;
        ModalAnswerer script(ModalAnswerer::StepsOnly);
        script.on(TransferWindow, [](QWidget *) {
            press(Qt::Key_F3);
            type("S");
            press(Qt::Key_Tab);
        });
        script.on(CardList, [&](QWidget *list) {
            press(Qt::Key_Tab);
            type(typed);
            press(key); // the circuits open
            QVERIFY(backTo(list));
            chosen = textOf(list, "circuitBox");
            focusAfter = focusedName();
            press(Qt::Key_Escape);
        });
        script.on("QDialog", [&](QWidget *lookup) {
            auto *circuits = lookup->findChild<QListWidget *>("circuitList");
            listed = circuits->item(0)->text();
            if (!picks) {
                QTest::keyClick(circuits, Qt::Key_Escape);
                return;
            }
            QTest::keyClick(circuits, Qt::Key_Down);
            QTest::keyClick(circuits, Qt::Key_Return);
        });
        script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
        m_host->settle();
        QVERIFY2(script.finished(), qPrintable(script.status()));
        QCOMPARE(listed, QString("MASTERCARD - mastercard"));
        QTEST(chosen, "circuit");
        QTEST(focusAfter, "focusAfter");
    }

    // F1 opens the list's own page, which names each box as the list shows it.
    void f1OpensTheListsHelp()
    {
        QUrl page;
        QStringList unnamed;
        ModalAnswerer script(ModalAnswerer::StepsOnly);
        script.on(TransferWindow, [](QWidget *) {
            press(Qt::Key_F3);
            type("S");
            press(Qt::Key_Tab);
        });
        script.on(CardList, [&](QWidget *list) {
            page = helpPageOf(list);
            unnamed = fieldsNotOnWindow(helpPageText("carte.html"), *list);
            press(Qt::Key_Escape);
        });
        script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
        m_host->settle();
        QVERIFY2(script.finished(), qPrintable(script.status()));
        QCOMPARE(page, desk::platform::HelpWindow::namedPage("carte.html"));
        QCOMPARE(unnamed, QStringList());
    }

private:
    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<SettlementTestHost> m_host;
};

DESK_TEST_MAIN(TestCardList)
#include "tst_cardlist.moc"
