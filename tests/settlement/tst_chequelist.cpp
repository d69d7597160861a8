#include "SettlementTestHost.h"
#include "SettlementTesting.h"

#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorText.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempAliases.h"

#include "runtime/frame/DateCompletion.h"
#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"
#include "settlement/FinancialTransferDialog.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace desk::test;
using desk::store::FondoDat;
using desk::store::FondoDatLocale;

namespace {

const QString Warning = "ATTENZIONE!!! Totale Assegni > Totale Colonne";
const QString ReaderPrompt = "Inserire documento nel Lettore!";

QString legend(QWidget *list)
{
    return list->findChild<QLabel *>("Legenda")->text();
}

QLabel *warning(QWidget *list)
{
    return list->findChild<QLabel *>("overpaymentWarning");
}

// From the cash Euro box of the transfer window to its cheque flag, left with "S"; first is given
// the transfer window before the keys.
void toChequeList(ModalAnswerer &script, const std::function<void(QWidget *)> &first = {})
{
    script.on(TransferWindow, [first](QWidget *transfer) {
        if (first)
            first(transfer);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        type("S");
        press(Qt::Key_Tab);
    });
}

// Back in the transfer window after the list: F2 to the bank grid, F2 to the end.
void endTransfer(ModalAnswerer &script)
{
    script.on(TransferWindow, [](QWidget *) {
        press(Qt::Key_F2);
        press(Qt::Key_F2);
    });
}

// Amount, payment type and date of one cheque; leaves the focus where leaving the date puts it.
void typeChequeHead(const QString &euro)
{
    type(euro);
    press(Qt::Key_Tab); // a Euro amount skips the Lire box
    press(Qt::Key_Tab); // an empty payment type becomes "B"
    type("1512");
    press(Qt::Key_Tab);
}

// A whole cheque without reader, its identification left as marked: stored by the Tabs.
void typeMarkedCheque(const QString &euro)
{
    typeChequeHead(euro);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
}

QDate chequeDate()
{
    return desk::frame::completeDate("1512");
}

} // namespace

// The cheque list over the work tables of a registration of 125.50 Euro, typed and read from a
// reader on a pseudo-terminal.
class TestChequeList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newRowTakesTheRemainingAmount();
    void decimalKeyInTheAmounts_data();
    void decimalKeyInTheAmounts();
    void euroZeroOffersLireAtTheRate_data();
    void euroZeroOffersLireAtTheRate();
    void bothAmountsZeroGoBackToEuro();
    void paymentTypeCheck_data();
    void paymentTypeCheck();
    void chequeTypedWithoutReader_data();
    void chequeTypedWithoutReader();
    void overpaymentBlinksAndStopsPrefill();
    void f2DropsRowWithoutAbi();
    void escDeletesEveryCheque();
    void readerFillsAndStoresTheCheque_data();
    void readerFillsAndStoresTheCheque();
    void escCancelsReading();
    void readerDropsWhatCannotBeARecord();
    void portThatCannotBeOpened();
    void f1OpensTheListsHelp();
    void listEndsOnTheScreen_data();
    void listEndsOnTheScreen();

private:
    void useReader(int port);

    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<SettlementTestHost> m_host;
    std::unique_ptr<PseudoTerminal> m_line;
    std::unique_ptr<QTemporaryDir> m_ports;
};

void TestChequeList::init()
{
    m_aliases = std::make_unique<TempAliases>();
    m_aliases->addAgency();
    m_aliases->insert("ColonneTmp",
                      {{"Colonna", "AGEN"}, {"ColonnaEntrata", 125.5}, {"ColonnaUscita", 0.0}});
    m_aliases->insert("Abi", {{"ABI", "3069"}, {"CAB", "00000"}, {"Banca", "BANCA UNO"}});
    m_aliases->insert("Abi", {{"ABI", "3069"}, {"CAB", "01600"}, {"Filiale", "MILANO CENTRO"}});
    m_host = std::make_unique<SettlementTestHost>();
}

void TestChequeList::cleanup()
{
    m_host.reset();
    m_aliases.reset();
    qunsetenv("DESK_SERIAL_PATTERN");
    m_ports.reset();
    m_line.reset();
}

// The agency has a reader on serial port 1, a pseudo-terminal; port is the one it is set to.
void TestChequeList::useReader(int port)
{
    m_line = std::make_unique<PseudoTerminal>();
    QVERIFY2(m_line->isOpen(), qPrintable(m_line->errorString()));
    m_ports = std::make_unique<QTemporaryDir>();
    const QString pattern = m_line->linkAsPort(m_ports->path(), 1);
    QVERIFY(!pattern.isEmpty());
    qputenv("DESK_SERIAL_PATTERN", QFile::encodeName(pattern));
    m_aliases->exec(
        FondoDat,
        QString("UPDATE IntestazioneAgenzia SET FlagLettore = 'SI', PortaCom = %1").arg(port));
}

void TestChequeList::newRowTakesTheRemainingAmount()
{

    QString euro, help, focusAfter, lire;
    double storedLire = -1;
    bool closeRefused = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        list->close(); // the system close key
        closeRefused = list->isVisible();
        euro = textOf(list, "amountEuroBox");
        help = legend(list);
        press(Qt::Key_Tab);
        focusAfter = focusedName();
        lire = textOf(list, "amountLireBox");
        storedLire = m_host->chequesWork.value("ImportoLire").toDouble();
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QVERIFY(closeRefused);
    QCOMPARE(euro, QString("125,50"));
    QCOMPARE(help, QString("Importo dell'assegno in €uro"));
    QCOMPARE(focusAfter, QString("paymentTypeBox"));
    QCOMPARE(lire, QString());
    QCOMPARE(storedLire, 0.0);
}

// "." and the keypad's decimal key are the decimal comma in the Euro amount, typed or pasted
// alike; the Lire amount holds whole Lire.
void TestChequeList::decimalKeyInTheAmounts_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    for (const QString &way : operatorTextWays()) {
        const QByteArray name = way.toLatin1();
        const bool typed = way == "keys" || way == "keypad";
        QTest::addRow("Euro, %s", name.constData()) << "amountEuroBox" << way << "12.5" << 12.5;
        QTest::addRow("Lire, %s", name.constData())
            << "amountLireBox" << way << "7.50" << (typed ? 750.0 : 0.0);
    }
}

void TestChequeList::decimalKeyInTheAmounts()
{
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(double, stored);
    QString reached;
    double amount = -1;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *) {
        if (box == "amountLireBox") { // an empty Euro amount goes on to the Lire
            press(Qt::Key_Delete);
            press(Qt::Key_Tab);
        }
        reached = focusedName();
        press(Qt::Key_Delete); // what the box showed, selected on entry
        bringText(focused(), way, text);
        press(Qt::Key_Tab);
        amount = m_host->chequesWork.value(box == "amountLireBox" ? "ImportoLire" : "ImportoEuro")
                     .toDouble();
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(reached, box);
    QCOMPARE(amount, stored);
}

void TestChequeList::euroZeroOffersLireAtTheRate_data()
{
    QTest::addColumn<double>("remaining");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("lire");
    QTest::newRow("agency rate") << 125.5 << 1936.27 << 243002.0;
    QTest::newRow("half to the even number below") << 2.5 << 1.0 << 2.0;
    QTest::newRow("half to the even number above") << 3.5 << 1.0 << 4.0;
}

void TestChequeList::euroZeroOffersLireAtTheRate()
{
    QFETCH(double, remaining);
    QFETCH(double, rate);
    QFETCH(double, lire);
    m_aliases->exec(FondoDatLocale,
                    QString("UPDATE ColonneTmp SET ColonnaEntrata = %1").arg(remaining));
    m_host->rate = rate;

    QString focusAfter;
    double offered = -1;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *) {
        type("0");
        press(Qt::Key_Tab);
        focusAfter = focusedName();
        offered = m_host->chequesWork.value("ImportoLire").toDouble();
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(focusAfter, QString("amountLireBox"));
    QCOMPARE(offered, lire);
}

void TestChequeList::bothAmountsZeroGoBackToEuro()
{
    QString focusAfter, euro;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        type("0");
        press(Qt::Key_Tab);
        type("0");
        press(Qt::Key_Tab);
        focusAfter = focusedName();
        euro = textOf(list, "amountEuroBox");
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(focusAfter, QString("amountEuroBox"));
    QCOMPARE(euro, QString("125,50"));
}

void TestChequeList::paymentTypeCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty becomes B") << "" << false << "B"
                                     << "chequeDateBox";
    QTest::newRow("v is Vaglia") << "v" << false << "V"
                                 << "chequeDateBox";
    QTest::newRow("C is Circolare") << "C" << false << "C"
                                    << "chequeDateBox";
    QTest::newRow("X is cleared and refocused") << "X" << false << ""
                                                << "paymentTypeBox";
    QTest::newRow("Shift+Tab checks nothing") << "X" << true << "X"
                                              << "amountLireBox";
}

void TestChequeList::paymentTypeCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, backwards);
    QFETCH(QString, stored);
    QFETCH(QString, focus);

    QString storedType, focusAfter, help;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        press(Qt::Key_Tab);
        help = legend(list);
        type(typed);
        press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        focusAfter = focusedName();
        storedType = m_host->chequesWork.value("TipoPagamento").toString();
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(help, QString("Tipo assegno: B = Bancario, C = Circolare, V = Vaglia"));
    QCOMPARE(storedType, stored);
    QCOMPARE(focusAfter, focus);
}

void TestChequeList::chequeTypedWithoutReader_data()
{
    QTest::addColumn<QString>("abi");
    QTest::addColumn<QString>("cab");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("branch");
    QTest::newRow("marks left as they are") << ""
                                            << ""
                                            << "SPORTELLO BANCARIO NON CODIFICATO"
                                            << "FILIALE NON CODIFICATA";
    QTest::newRow("known bank and branch") << "3069"
                                           << "01600"
                                           << "BANCA UNO"
                                           << "MILANO CENTRO";
    QTest::newRow("known bank, unknown branch") << "3069"
                                                << "99999"
                                                << "BANCA UNO"
                                                << "FILIALE NON CODIFICATA";
}

void TestChequeList::chequeTypedWithoutReader()
{
    QFETCH(QString, abi);
    QFETCH(QString, cab);
    QFETCH(QString, bank);
    QFETCH(QString, branch);

    QStringList marks;
    QString focusOnMarks, focusAfterPost, nextEuro;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeChequeHead("125,50");
        marks = QStringList{textOf(list, "abiBox"), textOf(list, "cabBox"),
                            textOf(list, "chequeNumberBox")};
        focusOnMarks = focusedName();
        if (!abi.isEmpty())
            type(abi);
        press(Qt::Key_Tab);
        if (!abi.isEmpty())
            type("123456");
        press(Qt::Key_Tab);
        if (!cab.isEmpty())
            type(cab);
        press(Qt::Key_Tab); // the row is stored, the next one follows
        focusAfterPost = focusedName();
        nextEuro = textOf(list, "amountEuroBox");
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(marks, (QStringList{"!!!!", "!!!!!", "!!!!!!!!!!"}));
    QCOMPARE(focusOnMarks, QString("abiBox"));
    QCOMPARE(focusAfterPost, QString("amountEuroBox"));
    QCOMPARE(nextEuro, QString()); // nothing left to settle
    const auto cheques = rowsOf("AssegniTmp");
    QCOMPARE(cheques.size(), 1);
    QCOMPARE(cheques[0]["ImportoEuro"].toDouble(), 125.5);
    QCOMPARE(cheques[0]["ImportoLire"].toDouble(), 0.0);
    QCOMPARE(cheques[0]["TipoPagamento"].toString(), QString("B"));
    QCOMPARE(cheques[0]["DataAssegno"].toDate(), chequeDate());
    QCOMPARE(cheques[0]["ABI"].toString(), abi.isEmpty() ? QString("!!!!") : abi);
    QCOMPARE(cheques[0]["CAB"].toString(), cab.isEmpty() ? QString("!!!!!") : cab);
    QCOMPARE(cheques[0]["NumeroAssegno"].toString(),
             abi.isEmpty() ? QString("!!!!!!!!!!") : QString("123456"));
    QCOMPARE(cheques[0]["Banca"].toString(), bank);
    QCOMPARE(cheques[0]["Filiale"].toString(), branch);
    const auto drawer = rowsOf("CassettoTmp");
    QCOMPARE(drawer.size(), 1);
    QCOMPARE(drawer[0]["AssegnoEuro"].toDouble(), 125.5);
    QCOMPARE(m_host->squaringText, QString("0,00"));
}

void TestChequeList::overpaymentBlinksAndStopsPrefill()
{
    QString secondEuro, thirdEuro;
    bool hiddenBefore = false, blinks = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeMarkedCheque("100");
        secondEuro = textOf(list, "amountEuroBox");
        hiddenBefore = !warning(list)->isVisible();
        typeMarkedCheque("50");
        thirdEuro = textOf(list, "amountEuroBox");
        QLabel *box = warning(list);
        blinks = box->text() == Warning &&
                 QTest::qWaitFor([box] { return box->isVisible(); }, 2000) &&
                 QTest::qWaitFor([box] { return !box->isVisible(); }, 2000) &&
                 QTest::qWaitFor([box] { return box->isVisible(); }, 2000);
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(secondEuro, QString("25,50"));
    QVERIFY(hiddenBefore);
    QCOMPARE(thirdEuro, QString());
    QVERIFY(blinks);
    QCOMPARE(rowsOf("AssegniTmp").size(), 2);
    QCOMPARE(rowsOf("CassettoTmp")[0]["AssegnoEuro"].toDouble(), 150.0);
    QCOMPARE(m_host->squaringText, QString("-24,50"));
}

void TestChequeList::f2DropsRowWithoutAbi()
{
    QString secondEuro;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeMarkedCheque("100");
        secondEuro = textOf(list, "amountEuroBox");
        press(Qt::Key_Tab); // an amount, no ABI yet
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(secondEuro, QString("25,50"));
    const auto cheques = rowsOf("AssegniTmp");
    QCOMPARE(cheques.size(), 1);
    QCOMPARE(cheques[0]["ImportoEuro"].toDouble(), 100.0);
    QCOMPARE(rowsOf("CassettoTmp")[0]["AssegnoEuro"].toDouble(), 100.0);
    QCOMPARE(m_host->squaringText, QString("25,50"));
}

void TestChequeList::escDeletesEveryCheque()
{
    m_aliases->insert("AssegniTmp", {{"ABI", "3069"}, {"CAB", "01600"}, {"ImportoEuro", 20.0}});
    m_aliases->insert("CassettoTmp", {{"Cassa", 1}, {"AssegnoEuro", 20.0}});

    int storedShown = -1;
    bool newRowFollows = false;
    QString prefilled, flagAfter;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    script.on(TransferWindow, [](QWidget *) {
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab); // the flag reads "S": the list opens again
    });
    script.on(ChequeList, [&](QWidget *list) {
        storedShown = m_host->chequesWork.recordCount();
        newRowFollows = m_host->chequesWork.state() == desk::store::Table::State::Insert;
        prefilled = textOf(list, "amountEuroBox");
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [&](QWidget *window) {
        flagAfter = textOf(window, "chequeListQuestionBox");
        press(Qt::Key_F2);
        press(Qt::Key_F2);
    });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(storedShown, 1);
    QVERIFY(newRowFollows);
    QCOMPARE(prefilled, QString("105,50"));
    QCOMPARE(flagAfter, QString("N"));
    QCOMPARE(rowsOf("AssegniTmp").size(), 0);
    QCOMPARE(rowsOf("CassettoTmp")[0]["AssegnoEuro"].toDouble(), 0.0);
}

// F1 opens the list's own page, not the transfer window's under it.
void TestChequeList::f1OpensTheListsHelp()
{
    QUrl page;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        page = helpPageOf(list);
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));
    QCOMPARE(page, desk::platform::HelpWindow::namedPage("assegni.html"));
}

// The list opens below the transfer's totals, and where that would run beyond the screen's foot
// (the transfer window low, as on a 1024 x 768 screen under rowdesk's header) it is raised just
// enough to end on the screen.
void TestChequeList::listEndsOnTheScreen_data()
{
    QTest::addColumn<bool>("transferAtTheFoot");
    QTest::newRow("transfer high: below its totals") << false;
    QTest::newRow("transfer down to the screen's foot: raised") << true;
}

void TestChequeList::listEndsOnTheScreen()
{
    QFETCH(bool, transferAtTheFoot);
    QRect free, list;
    int belowTotals = 0;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script, [&](QWidget *transfer) {
        free = transfer->screen()->availableGeometry();
        if (transferAtTheFoot)
            transfer->move(0, free.bottom() + 1 - transfer->frameGeometry().height());
        belowTotals =
            transfer->frameGeometry().top() +
            qobject_cast<desk::settlement::FinancialTransferDialog *>(transfer)->totalLabelTop() +
            10;
    });
    script.on(ChequeList, [&](QWidget *shown) {
        list = shown->frameGeometry();
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QVERIFY(list.top() >= free.top());
    QVERIFY2(
        list.bottom() <= free.bottom(),
        qPrintable(
            QString("list ends at %1, the screen at %2").arg(list.bottom()).arg(free.bottom())));
    if (transferAtTheFoot) {
        QVERIFY(belowTotals + list.height() > free.bottom() + 1); // the design's place is off
        QCOMPARE(list.bottom(), free.bottom());
    } else {
        QCOMPARE(list.top(), belowTotals);
    }
}

void TestChequeList::readerFillsAndStoresTheCheque_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("one record") << QByteArray("10123456789XY306901600E\r\n")
                                << QStringList{"0123456789"};
    QTest::newRow("two records in one delivery, the second into the next row")
        << QByteArray("10123456789XY306901600E1A9999999999XY306901600E")
        << QStringList{"0123456789", "9999999999"};
}

void TestChequeList::readerFillsAndStoresTheCheque()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, numbers);
    useReader(1);
    QString prompt, help, focusReading, typedAbi, focusAfter, warningAfter;
    bool stored = false, hiddenAfter = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeChequeHead("100");
        prompt = warning(list)->text();
        help = legend(list);
        focusReading = focusedName();
        type("99");
        typedAbi = textOf(list, "abiBox");
        m_line->write(bytes);
        stored =
            QTest::qWaitFor([&] { return rowsOf("AssegniTmp").size() == numbers.size(); }, 5000);
        focusAfter = focusedName();
        warningAfter = warning(list)->text();
        hiddenAfter = !warning(list)->isVisible();
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(prompt, ReaderPrompt);
    QCOMPARE(help, QString("Lettura in corso (ESC = Annulla lettura)"));
    QCOMPARE(focusReading, QString("abiBox"));
    QCOMPARE(typedAbi, QString());
    QVERIFY(stored);
    QCOMPARE(focusAfter, QString("amountEuroBox"));
    QCOMPARE(warningAfter, Warning);
    QVERIFY(hiddenAfter);
    const auto cheques = rowsOf("AssegniTmp");
    QCOMPARE(cheques.size(), numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i)
        QCOMPARE(cheques[i]["NumeroAssegno"].toString(), numbers[i]);
    QCOMPARE(cheques.last()["ImportoEuro"].toDouble(), numbers.size() == 1 ? 100.0 : 25.5);
    QCOMPARE(cheques[0]["ABI"].toString(), QString("3069"));
    QCOMPARE(cheques[0]["CAB"].toString(), QString("01600"));
    QCOMPARE(cheques[0]["Banca"].toString(), QString("BANCA UNO"));
    QCOMPARE(cheques[0]["Filiale"].toString(), QString("MILANO CENTRO"));
    QCOMPARE(cheques[0]["ImportoEuro"].toDouble(), 100.0);
    QCOMPARE(cheques[0]["DataAssegno"].toDate(), chequeDate());
}

void TestChequeList::escCancelsReading()
{
    useReader(1);
    QString warningAfter, help;
    bool stillOpen = false, readAfterCancel = true;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeChequeHead("100");
        press(Qt::Key_Escape);
        stillOpen = list->isVisible();
        warningAfter = warning(list)->text();
        help = legend(list);
        // The port is closed: a cheque put in the reader now is not read.
        m_line->write("10123456789XY306901600E");
        readAfterCancel = QTest::qWaitFor([this] { return !rowsOf("AssegniTmp").isEmpty(); }, 300);
        press(Qt::Key_Escape);
    });
    script.on(TransferWindow, [](QWidget *) { press(Qt::Key_Escape); });
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QVERIFY(stillOpen);
    QCOMPARE(warningAfter, Warning);
    QCOMPARE(help, QString("ABI della Banca trassata"));
    QVERIFY(!readAfterCancel);
    QCOMPARE(rowsOf("AssegniTmp").size(), 0);
}

// Too much without an end mark is no cheque: the operator is told where the prompt blinks, no box
// stops the work, and the record that follows is read.
void TestChequeList::readerDropsWhatCannotBeARecord()
{
    useReader(1);
    QString told, warningAfter;
    bool warned = false, stored = false, hiddenAfter = false;
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [&](QWidget *list) {
        typeChequeHead("100");
        m_line->write(QByteArray(300, '7'));
        warned = QTest::qWaitFor([&] { return warning(list)->text() != ReaderPrompt; }, 5000);
        told = warning(list)->text();
        m_line->write("E10123456789XY306901600E");
        stored = QTest::qWaitFor([&] { return rowsOf("AssegniTmp").size() == 1; }, 5000);
        warningAfter = warning(list)->text();
        hiddenAfter = !warning(list)->isVisible();
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QVERIFY(warned);
    QCOMPARE(told, QString("Lettura non riuscita: reinserire il documento nel Lettore!"));
    QVERIFY(stored);
    QCOMPARE(rowsOf("AssegniTmp")[0]["NumeroAssegno"].toString(), QString("0123456789"));
    QCOMPARE(rowsOf("AssegniTmp")[0]["ABI"].toString(), QString("3069"));
    QCOMPARE(warningAfter, Warning);
    QVERIFY(hiddenAfter);
}

void TestChequeList::portThatCannotBeOpened()
{
    useReader(7);
    ModalAnswerer script(ModalAnswerer::StepsOnly);
    toChequeList(script);
    script.on(ChequeList, [](QWidget *) { typeChequeHead("100"); });
    script.message();
    script.on(ChequeList, [](QWidget *) {
        press(Qt::Key_Escape); // the reading is cancelled, the list goes on
        type("3069");
        press(Qt::Key_Tab);
        type("77");
        press(Qt::Key_Tab);
        type("01600");
        press(Qt::Key_Tab);
        press(Qt::Key_F2);
    });
    endTransfer(script);
    m_host->settle();
    QVERIFY2(script.finished(), qPrintable(script.status()));

    QCOMPARE(script.messages(), QStringList{"Invalid port number (COM7)"});
    const auto cheques = rowsOf("AssegniTmp");
    QCOMPARE(cheques.size(), 1);
    QCOMPARE(cheques[0]["ABI"].toString(), QString("3069"));
    QCOMPARE(cheques[0]["NumeroAssegno"].toString(), QString("77"));
    QCOMPARE(cheques[0]["Filiale"].toString(), QString("MILANO CENTRO"));
}

DESK_TEST_MAIN(TestChequeList)
#include "tst_chequelist.moc"
