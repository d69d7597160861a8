/*
 * Drives the financial transfer window by keyboard and mouse and checks what it leaves in the work
 * tables. A test queues its steps in a ModalAnswerer, then calls settle() on the host; the steps
 * run while the modal windows are open, store what they see in local variables, and the checks
 * follow once settle() has returned. The check on script.finished() comes first after settle(),
 * because the captured values mean nothing if a step did not run. Tables, host and accounts are
 * built anew around each run, so a test may seed rows of its own before settling.
 */
#include "SettlementTestHost.h"
#include "SettlementTesting.h"

#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorText.h"
#include "tests/support/ScreenLayout.h"
#include "tests/support/TempAliases.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/suite/Values.h"

#include <QLabel>

#include <memory>

using namespace desk::test;

namespace {

// Text, not numbers: the leading zeros belong to the account number and are compared as they stand
// with NumeroCC. Both values match the rows that init() inserts.
const QString Account1 = "000012345678";
const QString Account2 = "000087654321";

} // namespace

// The financial transfer window and the bank account lookup, driven with the keyboard over the
// work tables of a registration whose columns total 125.50 Euro.
class TestFinancialTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each run of a test function, and a function
    // with a _data slot runs once per row. No row sees the settlement left by the row before it.
    void init();
    void cleanup();

    void cashOnlyEndsWithoutTransfers_data();
    void cashOnlyEndsWithoutTransfers();
    void amountKeyFilter_data();
    void amountKeyFilter();
    void decimalKeyInEveryAmountBox_data();
    void decimalKeyInEveryAmountBox();
    void searchHintCoversNoBox();
    void chequeListLeftEmptyTurnsFlagOff();
    void flagOffDeletesCheques_data();
    void flagOffDeletesCheques();
    void escEmptiesTheWholeSettlement_data();
    void escEmptiesTheWholeSettlement();
    void accountMatchAndF2SavesTheRow_data();
    void accountMatchAndF2SavesTheRow();
    void lookupPicksAccount_data();
    void lookupPicksAccount();
    void unknownAccountStaysWhenLookupLeft();
    void f8DropsRowAndGoesBackToDrawer();
    void everyWayIntoTheBankGridFindsItReady_data();
    void everyWayIntoTheBankGridFindsItReady();
    void reopeningShowsWhatWasEntered();
    void f1OpensTheTransfersHelp_data();
    void f1OpensTheTransfersHelp();

private:
    // Declared before the host, so that even without cleanup() the host would be destroyed first
    // and the tables it works on afterwards.
    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<SettlementTestHost> m_host;
};

void TestFinancialTransfer::init()
{
    // The aliases and their seed rows come before the host, which is built last on a complete set
    // of tables.
    m_aliases = std::make_unique<TempAliases>();
    m_aliases->addAgency();
    // Incoming 125.5 less outgoing 0 is the amount to settle. The expected squarings start from
    // it: 100 in cash leaves 25,50.
    m_aliases->insert("ColonneTmp",
                      {{"Colonna", "AGEN"}, {"ColonnaEntrata", 125.5}, {"ColonnaUscita", 0.0}});
    // The two accounts differ in each column, so a saved row shows which one was taken. The bank
    // columns are expected joined without a separator: 3069 and 01600 give 306901600.
    m_aliases->insert("ContiCorrentiBancari", {{"NumeroCC", Account1},
                                               {"ABI", "3069"},
                                               {"CAB", "01600"},
                                               {"Descrizione", "BANCA UNO"},
                                               {"Ragioneria", 1}});
    m_aliases->insert("ContiCorrentiBancari", {{"NumeroCC", Account2},
                                               {"ABI", "5428"},
                                               {"CAB", "11101"},
                                               {"Descrizione", "BANCA DUE"},
                                               {"Ragioneria", 2}});
    m_host = std::make_unique<SettlementTestHost>();
}

void TestFinancialTransfer::cleanup()
{
    // Reverse order of init(): the host lets go of the work tables before the aliases disappear.
    m_host.reset();
    m_aliases.reset();
}

// prefilled is the amount proposed in the first transfer row and squaring is the same figure as
// displayed: 125.50 less 100 gives 25.5 and "25,50", while 125,50 in cash leaves zero.
void TestFinancialTransfer::cashOnlyEndsWithoutTransfers_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<double>("prefilled");
    QTest::addColumn<QString>("squaring");
    QTest::newRow("cash short of the total") << "100" << 25.5 << "25,50";
    QTest::newRow("cash covering the total") << "125,50" << 0.0 << "0,00";
}

// The first F2 leaves the drawer for the bank grid, where a transfer row is proposed. The second
// F2 ends the window with no account entered, so the proposed row must not be stored.
void TestFinancialTransfer::cashOnlyEndsWithoutTransfers()
{
    QFETCH(QString, cash);
    QFETCH(double, prefilled);
    QFETCH(QString, squaring);

    QString firstFocus, gridFocus, keys;
    // A value no case expects, so a step that never reads the amount cannot pass for one that
    // found zero.
    double rowAmount = -1;
    bool closeRefused = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        // The close must be refused for the rest of the step to work, as the same window takes the
        // keys that follow.
        window->close(); // the system close key
        closeRefused = window->isVisible();
        firstFocus = focusedName();
        type(cash);
        press(Qt::Key_F2);
        gridFocus = focusedName();
        keys = window->findChild<QLabel *>("Funzioni")->text();
        // Read from the open work table between the two F2 keys, since the proposed row is gone
        // from FinanziarioTmp once the window ends.
        rowAmount = m_host->transfersWork.fieldByName("ContanteEuro").asFloat();
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QVERIFY(closeRefused);
    QCOMPARE(firstFocus, QString("cashEuroBox"));
    QCOMPARE(gridFocus, QString("accountNumberBox"));
    QCOMPARE(keys, QString("F2 = Fine C/C Bancari - F8 = Torna al Cassetto - ESC = Abbandona"));
    QCOMPARE(rowAmount, prefilled);
    QCOMPARE(rowsOf("FinanziarioTmp").size(), 0);
    const auto drawer = rowsOf("CassettoTmp");
    QCOMPARE(drawer.size(), 1);
    QCOMPARE(drawer[0]["Cassa"].toInt(), 1);
    // The drawer holds what the proposal left over: 125.5 - 25.5 = 100 in the first case, the
    // whole 125.5 in the second.
    QCOMPARE(drawer[0]["ContanteEuro"].toDouble(), 125.5 - prefilled);
    QCOMPARE(m_host->confirmModeCalls, 1);
    QCOMPARE(m_host->squaringText, squaring);
    QCOMPARE(rowsOf("MovimentiTmp").size(), 1); // the header row was posted
}

void TestFinancialTransfer::amountKeyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("second minus discarded") << "-12-3"
                                            << "-123";
    QTest::newRow("second separator discarded") << "12,3,4"
                                                << "12,34";
    QTest::newRow("dot gives comma") << "12.5"
                                     << "12,5";
    // The dot counts as a comma, and a comma is already there, so it is dropped and the digits
    // close up: "1,2.3" becomes "1,23".
    QTest::newRow("dot after comma discarded") << "1,2.3"
                                               << "1,23";
    QTest::newRow("letters and blanks discarded") << "1a 2"
                                                  << "12";
}

void TestFinancialTransfer::amountKeyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    QString text;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *) {
        type(typed);
        // Taken before the focus moves, so it shows the effect of the key filter alone, without
        // any formatting done on leaving the box. The cast relies on the window opening with the
        // focus in a line edit, the cash box.
        text = static_cast<QLineEdit *>(focused())->text();
        press(Qt::Key_Escape);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(text, shown);
}

// "." and the keypad's decimal key are the decimal comma in every amount box of the window,
// typed or pasted alike; the Lire boxes hold whole Lire, as large as the largest Euro amount.
void TestFinancialTransfer::decimalKeyInEveryAmountBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    for (const QString &way : operatorTextWays()) {
        const QByteArray name = way.toLatin1();
        // w points into name, so name has to live as long as the addRow() calls that format it.
        const char *w = name.constData();
        // Separates key-by-key entry from the other ways, which matters only for Lire. Typed
        // "7.50" loses its separator and leaves 750; brought in any other way, the same text is
        // expected to store 0.
        const bool typed = way == "keys" || way == "keypad";
        QTest::addRow("cash in Euro, %s", w) << "cashEuroBox" << way << "12.5"
                                             << "CassettoTmp"
                                             << "ContanteEuro" << 12.5;
        QTest::addRow("cheques in Euro, %s", w) << "chequesEuroBox" << way << "7.50"
                                                << "CassettoTmp"
                                                << "AssegnoEuro" << 7.5;
        QTest::addRow("cash in Lire, %s", w) << "cashLireBox" << way << "7.50"
                                             << "CassettoTmp"
                                             << "ContanteLire" << (typed ? 750.0 : 0.0);
        QTest::addRow("cheques in Lire, %s", w) << "chequesLireBox" << way << "7.50"
                                                << "CassettoTmp"
                                                << "AssegnoLire" << (typed ? 750.0 : 0.0);
        QTest::addRow("transfer, %s", w) << "transferAmountBox" << way << "12.5"
                                         << "FinanziarioTmp"
                                         << "ContanteEuro" << 12.5;
    }
    // Sixteen digits are typed and the first fifteen are expected in the table: the final 9 is
    // dropped, leaving 193626999999980. A double still holds a whole number of that size exactly.
    QTest::newRow("cash in Lire, the largest") << "cashLireBox"
                                               << "keys"
                                               << "1936269999999809"
                                               << "CassettoTmp"
                                               << "ContanteLire" << 193626999999980.0;
}

// Each run fills one box and looks for the value in the one table row that the box feeds. The name
// of the focused box is captured too, so a wrong route to the box is told apart from a wrong
// value.
void TestFinancialTransfer::decimalKeyInEveryAmountBox()
{
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(double, stored);

    QString reached;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        // The transfer amount is reached as an operator would reach it, through the account,
        // because its row must exist and carry an account to be saved. The drawer boxes are there
        // from the start and can take the focus directly.
        if (box == "transferAmountBox") {
            press(Qt::Key_F2);
            type(Account1);
            for (int i = 0; i < 3; ++i) // the account, its value and statement dates
                press(Qt::Key_Tab);
        } else {
            window->findChild<QWidget *>(box)->setFocus();
        }
        reached = focusedName();
        press(Qt::Key_Delete); // what the box showed, selected on entry
        bringText(focused(), way, text);
        press(Qt::Key_F2);
        // From the drawer, one F2 goes to the bank grid and another ends the window. The transfer
        // case used its first F2 on the way in, so one is enough here.
        if (box != "transferAmountBox")
            press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(reached, box);
    const auto rows = rowsOf(table);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][field].toDouble(), stored);
}

// The account search hint has the help line's place: shown at the account number, it covers no
// box, and it goes with the focus.
void TestFinancialTransfer::searchHintCoversNoBox()
{
    QStringList overlaps;
    bool shown = false, goneBackInTheDrawer = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        auto *hint = window->findChild<QLabel *>("accountSearchHint");
        press(Qt::Key_F2);
        shown = hint->isVisible();
        // Overlaps are measured while the hint is visible; after F8 it is hidden and could not be
        // caught covering a box.
        overlaps = overlappingWidgets(window);
        press(Qt::Key_F8); // back to the drawer, its help line shown
        goneBackInTheDrawer = !hint->isVisible();
        press(Qt::Key_Escape);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QVERIFY(shown);
    QCOMPARE(overlaps, QStringList());
    QVERIFY(goneBackInTheDrawer);
}

// Answering yes to the cheque list question and then leaving the list without a cheque must turn
// the answer back to "N", or the drawer would announce a list that has no rows. The window's steps
// are split in two because the list opens between them.
void TestFinancialTransfer::chequeListLeftEmptyTurnsFlagOff()
{
    QString flagBefore, flagAfter;
    bool listOpened = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script
        .on(TransferWindow,
            [&](QWidget *window) {
                // Two Tabs lead from the first cash box to the cheque list question.
                press(Qt::Key_Tab);
                press(Qt::Key_Tab);
                flagBefore = textOf(window, "chequeListQuestionBox");
                // Lower case on purpose: the list has to open for "s" as well as for the "S" that
                // the window shows.
                type("s");
                press(Qt::Key_Tab);
            })
        .on(ChequeList,
            [&](QWidget *) {
                listOpened = true;
                press(Qt::Key_F2);
            })
        .on(TransferWindow, [&](QWidget *window) {
            flagAfter = textOf(window, "chequeListQuestionBox");
            press(Qt::Key_Escape);
        });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(flagBefore, QString("N"));
    QVERIFY(listOpened);
    QCOMPARE(flagAfter, QString("N"));
    QCOMPARE(rowsOf("AssegniTmp").size(), 0);
}

// With "N" the focus moves on to the cheque amount. An invalid letter is emptied and holds the
// focus on the question, yet the cheques are deleted in both cases.
void TestFinancialTransfer::flagOffDeletesCheques_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("N") << "N"
                       << "chequesEuroBox";
    QTest::newRow("invalid flag, emptied and refocused") << "X"
                                                         << "chequeListQuestionBox";
}

void TestFinancialTransfer::flagOffDeletesCheques()
{
    QFETCH(QString, flag);
    QFETCH(QString, focusAfter);
    // One cheque of 50 and a drawer that counts the same 50, stored before the window opens, so
    // that the question starts at "S".
    m_aliases->insert("AssegniTmp", {{"ABI", "3069"},
                                     {"CAB", "01600"},
                                     {"ImportoEuro", 50.0},
                                     {"ImportoLire", 0.0},
                                     {"TipoPagamento", "B"}});
    m_aliases->insert("CassettoTmp", {{"Cassa", 1}, {"AssegnoEuro", 50.0}, {"AssegnoLire", 0.0}});

    QString flagShown, flagLeft, focus, chequeBox;
    int chequesLeft = -1;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        flagShown = textOf(window, "chequeListQuestionBox");
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        type(flag);
        press(Qt::Key_Tab); // the cheques go
        flagLeft = textOf(window, "chequeListQuestionBox");
        focus = focusedName();
        // Counted while the window is still open, which proves that leaving the question deletes
        // the cheques, not the end of the settlement.
        chequesLeft = int(rowsOf("AssegniTmp").size());
        // After the invalid letter the question still has the focus, so a valid "N" is needed to
        // move on. From here both cases follow the same route.
        if (focus == "chequeListQuestionBox") {
            type("N");
            press(Qt::Key_Tab);
        }
        chequeBox = textOf(window, "chequesEuroBox");
        press(Qt::Key_Tab); // the drawer is posted
        press(Qt::Key_F2);
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(flagShown, QString("S"));
    QCOMPARE(flagLeft, flag == "N" ? flag : QString());
    QCOMPARE(focus, focusAfter);
    QCOMPARE(chequesLeft, 0);
    QCOMPARE(chequeBox, QString());
    QCOMPARE(rowsOf("AssegniTmp").size(), 0);
    const auto drawer = rowsOf("CassettoTmp");
    QCOMPARE(drawer.size(), 1);
    // The amounts must be null, not zero: the drawer no longer has cheques at all.
    QVERIFY(drawer[0]["AssegnoEuro"].isNull());
    QVERIFY(drawer[0]["AssegnoLire"].isNull());
    // No cash was typed and the 50 in cheques is gone, so the whole total is open again.
    QCOMPARE(m_host->squaringText, QString("125,50"));
}

void TestFinancialTransfer::escEmptiesTheWholeSettlement_data()
{
    QTest::addColumn<bool>("inBankGrid");
    QTest::newRow("ESC in the cash box") << false;
    QTest::newRow("ESC in the bank grid") << true;
}

// All three tables hold a row beforehand, so finding them empty shows that ESC deleted stored data
// and did not just discard what was being typed. It must do so from the drawer and from the bank
// grid alike.
void TestFinancialTransfer::escEmptiesTheWholeSettlement()
{
    QFETCH(bool, inBankGrid);
    m_aliases->insert("AssegniTmp", {{"ABI", "3069"}, {"CAB", "01600"}, {"ImportoEuro", 50.0}});
    m_aliases->insert("CassettoTmp", {{"Cassa", 1}, {"ContanteEuro", 10.0}, {"AssegnoEuro", 50.0}});
    m_aliases->insert("FinanziarioTmp", {{"NumeroCC", Account1}, {"ContanteEuro", 20.0}});

    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *) {
        if (inBankGrid)
            press(Qt::Key_F2);
        press(Qt::Key_Escape);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(rowsOf("CassettoTmp").size(), 0);
    QCOMPARE(rowsOf("FinanziarioTmp").size(), 0);
    QCOMPARE(rowsOf("AssegniTmp").size(), 0); // no cheque left that the drawer does not count
    // An abandoned settlement must not go on to the confirmation, although the header row stays in
    // MovimentiTmp.
    QCOMPARE(m_host->confirmModeCalls, 0);
    QCOMPARE(rowsOf("MovimentiTmp").size(), 1);
}

void TestFinancialTransfer::accountMatchAndF2SavesTheRow_data()
{
    QTest::addColumn<QStringList>("afterMatch"); // keys typed in the row before F2
    QTest::addColumn<double>("amount");
    QTest::addColumn<QDate>("valueDate");

    const QDate today = QDate::currentDate();
    QTest::newRow("F2 in the value date") << QStringList() << 125.5 << today;
    // The match leaves the focus in the value date, so two Tabs reach the amount. There 100
    // replaces the proposed 125.50 and leaves 25,50 to square.
    QTest::newRow("amount typed, F2 before leaving it")
        << QStringList{"<Tab>", "<Tab>", "100"} << 100.0 << today;
    // The short entry is expected to be completed to a full date by the same function that gives
    // the expected value, so the case holds on whatever day it runs.
    QTest::newRow("value date typed, F2 before leaving it")
        << QStringList{"5"} << 125.5 << desk::frame::completeDate("5");
}

// A known account fills in its bank codes when the box is left, and F2 must save the row with the
// text of the box being edited, even though that box was never left. One F2 both saves and ends,
// as the script is already in the grid.
void TestFinancialTransfer::accountMatchAndF2SavesTheRow()
{
    QFETCH(QStringList, afterMatch);
    QFETCH(double, amount);
    QFETCH(QDate, valueDate);

    QString matchedFocus, abiCab, hintShown;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        press(Qt::Key_F2);
        // Kept as text so that an empty value means the step did not run, which a plain bool could
        // not tell from "hidden".
        hintShown =
            window->findChild<QLabel *>("accountSearchHint")->isVisible() ? "shown" : "hidden";
        type(Account1);
        press(Qt::Key_Tab);
        matchedFocus = focusedName();
        abiCab = textOf(window, "abiCabBox");
        for (const QString &keys : afterMatch) {
            // "<Tab>" is a marker in the test data for the key; anything else in the list is typed
            // as it stands.
            if (keys == "<Tab>")
                press(Qt::Key_Tab);
            else
                type(keys);
        }
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(hintShown, QString("shown"));
    QCOMPARE(matchedFocus, QString("valueDateBox"));
    QCOMPARE(abiCab, QString("306901600"));
    const auto rows = rowsOf("FinanziarioTmp");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["NumeroCC"].toString(), Account1);
    QCOMPARE(rows[0]["ABICAB"].toString(), QString("306901600"));
    QCOMPARE(rows[0]["Ragioneria"].toInt(), 1);
    QCOMPARE(rows[0]["ContanteEuro"].toDouble(), amount);
    QCOMPARE(rows[0]["DataValuta"].toDate(), valueDate);
    QCOMPARE(rows[0]["DataEC"].toDate(), QDate::currentDate());
    QCOMPARE(m_host->confirmModeCalls, 1);
    // Formatted with the default locale, so the decimal comma comes from there: 125.5 - 100 gives
    // "25,50", and a full transfer gives "0,00".
    QCOMPARE(m_host->squaringText, QString("%1").arg(QLocale().toString(125.5 - amount, 'f', 2)));
}

void TestFinancialTransfer::lookupPicksAccount_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double click") << true;
}

// Enter and double click must pick the same account. Focus and table state are read in the first
// step, after F4 returns, so that step is still running while the lookup's own step is carried
// out.
void TestFinancialTransfer::lookupPicksAccount()
{
    QFETCH(bool, doubleClick);

    QString caption, focusAfter;
    bool accountsOpen = true;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script
        .on(TransferWindow,
            [&](QWidget *window) {
                press(Qt::Key_F2);
                press(Qt::Key_F4); // the lookup runs inside this key
                // A failed QVERIFY returns from this lambda only, so the rest of the step is
                // skipped and the checks after settle() still run.
                QVERIFY(backTo(window));
                focusAfter = focusedName();
                // The lookup must close the accounts table when it ends; the flag starts as true
                // so that an unread value fails.
                accountsOpen = m_host->bankAccounts.isOpen();
                press(Qt::Key_F2);
            })
        .on(AccountLookup, [&](QWidget *window) {
            caption = window->windowTitle();
            auto *grid = window->findChild<desk::controls::DataGrid *>("accountGrid");
            // Down moves from the first account to the second. Picking the first would not show
            // that the selection was followed.
            QTest::keyClick(grid, Qt::Key_Down);
            if (doubleClick)
                doubleClickOn(grid->viewport(), grid->visualRect(grid->currentIndex()).center());
            else
                QTest::keyClick(grid, Qt::Key_Return);
        });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(caption, "Ricerca Conti Correnti Bancari" + QString(86, ' ') +
                          "(INVIO Conferma - ESC Abbandona)");
    QCOMPARE(focusAfter, QString("valueDateBox"));
    QVERIFY(!accountsOpen);
    const auto rows = rowsOf("FinanziarioTmp");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["NumeroCC"].toString(), Account2);
    QCOMPARE(rows[0]["ABICAB"].toString(), QString("542811101"));
    QCOMPARE(rows[0]["Ragioneria"].toInt(), 2);
}

// An account missing from the table is allowed. Leaving the lookup with ESC keeps the typed "999"
// and moves on to the value date, and the row is saved with its bank codes null.
void TestFinancialTransfer::unknownAccountStaysWhenLookupLeft()
{
    QString typedAccount, abiCab, focusAfter;
    bool accountsOpen = true;
    bool f4InDateOpened = true;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script
        .on(TransferWindow,
            [&](QWidget *) {
                press(Qt::Key_F2);
                type("999");
                press(Qt::Key_Tab); // not found: the lookup opens
            })
        .on(AccountLookup, [&](QWidget *) { press(Qt::Key_Escape); })
        .on(TransferWindow, [&](QWidget *window) {
            typedAccount = textOf(window, "accountNumberBox");
            abiCab = textOf(window, "abiCabBox");
            focusAfter = focusedName();
            accountsOpen = m_host->bankAccounts.isOpen();
            press(Qt::Key_F4);
            // F4 belongs to the account box. Pressed in the value date it must leave the transfer
            // window as the active modal one; a lookup opened here would take its place.
            f4InDateOpened = QApplication::activeModalWidget() != window;
            press(Qt::Key_F2);
        });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(typedAccount, QString("999"));
    QCOMPARE(abiCab, QString());
    QCOMPARE(focusAfter, QString("valueDateBox"));
    QVERIFY(!accountsOpen);
    QVERIFY(!f4InDateOpened);
    const auto rows = rowsOf("FinanziarioTmp");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["NumeroCC"].toString(), QString("999"));
    QVERIFY(rows[0]["ABICAB"].isNull());
}

// F8 is pressed with the account typed but the row not yet saved, so the row has to be dropped,
// not posted on the way back.
void TestFinancialTransfer::f8DropsRowAndGoesBackToDrawer()
{
    QString focusAfter, keys;
    int storedAfterF8 = -1;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        press(Qt::Key_F2);
        type(Account1);
        press(Qt::Key_F8);
        focusAfter = focusedName();
        keys = window->findChild<QLabel *>("Funzioni")->text();
        // Counted before ESC, which empties the table in any case and would hide a row that F8 had
        // stored.
        storedAfterF8 = int(rowsOf("FinanziarioTmp").size());
        press(Qt::Key_Escape);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(focusAfter, QString("cashEuroBox"));
    QCOMPARE(keys, QString("F2 = C/C Bancari Agenzia Generale - ESC = Abbandona"));
    QCOMPARE(storedAfterF8, 0);
}

// For the two clicks, way is also the object name of the box to click. Even a click on the amount
// box is expected to end with the focus in the account number, where a transfer row starts.
void TestFinancialTransfer::everyWayIntoTheBankGridFindsItReady_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Tab from the cheques in Lire") << "tab";
    QTest::newRow("F2 from the cash") << "f2";
    QTest::newRow("Shift+Tab from the first cash box") << "backtab";
    QTest::newRow("click on the account box") << "accountNumberBox";
    QTest::newRow("click on the amount box") << "transferAmountBox";
}

// However the operator reaches the bank grid, the cash typed is kept and the row under the focus
// is a transfer row: the lookup fills it without a word about the table.
void TestFinancialTransfer::everyWayIntoTheBankGridFindsItReady()
{
    QFETCH(QString, way);

    QString gridFocus, keys;
    bool transfersReady = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script
        .on(TransferWindow,
            [&](QWidget *window) {
                type("25,50");
                if (way == "tab") {
                    // The fifth Tab steps out of the last drawer box into the bank grid, after the
                    // two cash boxes, the question and the two cheque boxes.
                    for (int i = 0; i < 5; ++i)
                        press(Qt::Key_Tab);
                } else if (way == "f2") {
                    press(Qt::Key_F2);
                } else if (way == "backtab") {
                    press(Qt::Key_Backtab, Qt::ShiftModifier);
                } else {
                    QTest::mouseClick(window->findChild<QWidget *>(way), Qt::LeftButton);
                    // Lets events queued by the click run before the focus is read.
                    QCoreApplication::processEvents();
                }
                gridFocus = focusedName();
                keys = window->findChild<QLabel *>("Funzioni")->text();
                // Checked before F4: the lookup writes into the current transfer row, so the table
                // must already be in edit or insert state.
                transfersReady = m_host->transfersWork.isEditing();
                press(Qt::Key_F4); // the lookup runs inside this key
                QVERIFY(backTo(window));
                press(Qt::Key_F2);
            })
        .on(AccountLookup, [&](QWidget *window) {
            auto *grid = window->findChild<desk::controls::DataGrid *>("accountGrid");
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(gridFocus, QString("accountNumberBox"));
    QCOMPARE(keys, QString("F2 = Fine C/C Bancari - F8 = Torna al Cassetto - ESC = Abbandona"));
    QVERIFY(transfersReady);
    const auto rows = rowsOf("FinanziarioTmp");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["NumeroCC"].toString(), Account2);
    // 125.5 less the 25.5 typed in cash. Had the cash been lost on the way into the grid, 125.5
    // would be proposed instead.
    QCOMPARE(rows[0]["ContanteEuro"].toDouble(), 100.0); // the squaring after the cash
    // value(0) gives an empty row when the table has none, so a missing drawer fails the
    // comparison instead of reading past the end.
    QCOMPARE(rowsOf("CassettoTmp").value(0)["ContanteEuro"].toDouble(), 25.5);
    QCOMPARE(m_host->confirmModeCalls, 1);
}

// The settlement runs twice over the same work tables within one test. The second window must show
// the stored cash, cheque flag and account, and F2 over the existing transfer must not add another
// row.
void TestFinancialTransfer::reopeningShowsWhatWasEntered()
{
    m_aliases->insert("AssegniTmp", {{"ABI", "3069"}, {"CAB", "01600"}, {"ImportoEuro", 20.0}});
    ModalAnswerer first(ModalAnswerer::StepsOnly);
    first.on(TransferWindow, [&](QWidget *) {
        type("100");
        press(Qt::Key_F2);
        type(Account1);
        press(Qt::Key_Tab);
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(first.finished(), qPrintable(first.status()));

    QString cash, flag, account;
    // Starts as true because the transfers table is expected closed until the bank grid is
    // entered, so a step that did not run fails.
    bool transfersOpenBeforeGrid = true;
    ModalAnswerer second(ModalAnswerer::StepsOnly);
    second.on(TransferWindow, [&](QWidget *window) {
        cash = textOf(window, "cashEuroBox");
        flag = textOf(window, "chequeListQuestionBox");
        transfersOpenBeforeGrid = m_host->transfersWork.isOpen();
        press(Qt::Key_F2);
        account = textOf(window, "accountNumberBox");
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(second.finished(), qPrintable(second.status()));
    QCOMPARE(cash, QString("100,00"));
    QCOMPARE(flag, QString("S"));
    QVERIFY(!transfersOpenBeforeGrid);
    QCOMPARE(account, Account1);
    QCOMPARE(rowsOf("FinanziarioTmp").size(), 1);
}

void TestFinancialTransfer::f1OpensTheTransfersHelp_data()
{
    QTest::addColumn<bool>("inBankGrid");
    QTest::newRow("cash drawer") << false;
    QTest::newRow("bank grid") << true;
}

// F1 opens the window's own page, in the drawer and in the bank grid alike.
void TestFinancialTransfer::f1OpensTheTransfersHelp()
{
    QFETCH(bool, inBankGrid);
    QUrl page;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [&](QWidget *window) {
        if (inBankGrid)
            press(Qt::Key_F2);
        // The page is asked for while the window is open and the focus is where the case put it;
        // ESC then ends the settlement.
        page = helpPageOf(window);
        press(Qt::Key_Escape);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(page, desk::platform::HelpWindow::namedPage("giroconto.html"));
}

// The class is declared in a source file, so the code that moc generates for its Q_OBJECT has to
// be included here, after the declaration.
DESK_TEST_MAIN(TestFinancialTransfer)
#include "tst_financialtransfer.moc"
