#include "FinancialTransferDialog.h"

#include "BankAccountSearch.h"
#include "CashTold.h"
#include "ChequeListDialog.h"
#include "SettlementHost.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/platform/HelpOpener.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Table.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace desk::settlement {

using controls::isKey;

using controls::DateEdit;
using controls::DbEdit;
using controls::Edit;
using controls::FocusEvents;
using controls::KeyFilter;
using store::Table;

namespace {

const QString TotalsFormat = QStringLiteral("##,##0.00");
// The line of the help texts, below the bank grid.
const QRect HelpLine{8, 376, 786, 22};

QLabel *label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

// A read-only display: never takes the focus.
QLineEdit *display(QWidget *parent, const QRect &place, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(place);
    return box;
}

} // namespace

FinancialTransferDialog::FinancialTransferDialog(SettlementHost &host, QWidget *parent)
    : GuardedDialog(parent), m_host(host),
      drawerKeys(QStringLiteral("F2 = C/C Bancari Agenzia Generale - ESC = Abbandona")),
      bankKeys(QStringLiteral("F2 = Fine C/C Bancari - F8 = Torna al Cassetto - ESC = Abbandona"))
{
    setWindowTitle(QStringLiteral("GiroConto Finanziario"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(802, 440);
    move(0, host.settlementTop());
    platform::addHelpKey(this, QStringLiteral("giroconto.html"));

    auto *title = label(QStringLiteral("GIRO/CONTO\nFINANZIARIO"), this, {8, 8, 160, 44});
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);

    buildDrawer();
    buildCardLine();
    buildBankGrid();

    legend = label(QString(), this, HelpLine);
    legend->setObjectName(QStringLiteral("Legenda"));
    legend->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    funzioni = label(drawerKeys, this, {8, 408, 786, 22});
    funzioni->setObjectName(QStringLiteral("Funzioni"));
    funzioni->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    setChequeFlag(m_host.tables().hasCheques() ? QStringLiteral("S") : QStringLiteral("N"));
    m_host.tables().editDrawer();
}

FinancialTransferDialog::~FinancialTransferDialog() = default;

void FinancialTransferDialog::buildDrawer()
{
    label(QStringLiteral("Cassa"), this, {200, 10, 40, 20});
    deskDisplay = display(this, {240, 8, 40, 22}, "cashDeskDisplay");
    deskDisplay->setAlignment(Qt::AlignRight);
    label(QStringLiteral("Rag."), this, {300, 10, 30, 20});
    ragioneriaDisplay = display(this, {330, 8, 30, 22}, "ragioneriaDisplay");

    label(QStringLiteral("Contanti"), this, {32, 68, 120, 18});
    label(QStringLiteral("Dst"), this, {340, 68, 30, 18});
    label(QStringLiteral("Assegni"), this, {404, 68, 120, 18});
    // In tab order: cash Euro and Lire, the cheque flag, cheques Euro and Lire.
    cashEuroBox = amountBox(QStringLiteral("ContanteEuro"), 0, 8, 86);
    cashEuroBox->setObjectName(QStringLiteral("cashEuroBox"));
    cashLireBox = amountBox(QStringLiteral("ContanteLire"), 1, 172, 86);
    cashLireBox->setObjectName(QStringLiteral("cashLireBox"));

    chequeListQuestionBox = listQuestionBox("chequeListQuestionBox", 340, 86);
    FocusEvents::onEnter(chequeListQuestionBox, [this] { onChequeListQuestionEnter(); });
    FocusEvents::onExit(chequeListQuestionBox, [this] { onChequeListQuestionExit(); });

    chequesEuroBox = amountBox(QStringLiteral("AssegnoEuro"), 3, 380, 86);
    chequesEuroBox->setObjectName(QStringLiteral("chequesEuroBox"));
    chequesLireBox = amountBox(QStringLiteral("AssegnoLire"), 4, 544, 86);
    chequesLireBox->setObjectName(QStringLiteral("chequesLireBox"));

    for (DbEdit *box : {cashEuroBox, cashLireBox, chequesEuroBox}) {
        FocusEvents::onExit(box, [this] { onDrawerBoxExit(); });
        KeyFilter::install(box, [this](QKeyEvent &key) { return drawerBoxKeyDown(key); });
    }
    FocusEvents::onExit(chequesLireBox, [this] { onChequesLireExit(); });
    KeyFilter::install(chequesLireBox, [this](QKeyEvent &key) { return chequesLireKeyDown(key); });
    KeyFilter::installRelease(chequesLireBox, [this](QKeyEvent &) { chequesLireKeyUp(); });

    colonneTotalLabel = label(QStringLiteral("TOTALE COLONNE"), this, {8, 118, 200, 20});
    colonneTotalDisplay = display(this, {8, 138, 150, 22}, "colonneTotalDisplay");
    colonneTotalDisplay->setAlignment(Qt::AlignRight);
    label(QStringLiteral("SQUADRATURA COLONNE/GCF"), this, {220, 118, 200, 20});
    squaringDisplay = display(this, {220, 138, 150, 22}, "squaringDisplay");
    squaringDisplay->setAlignment(Qt::AlignRight);
    QPalette red = squaringDisplay->palette();
    red.setColor(QPalette::Text, Qt::red);
    squaringDisplay->setPalette(red);
}

DbEdit *FinancialTransferDialog::amountBox(const QString &field, int tag, int left, int top)
{
    label(tag % 3 == 0 ? QStringLiteral("€") : QStringLiteral("L."), this,
          {left, top - 18, 20, 18});
    auto *box = new DbEdit(this);
    box->setGeometry(left, top, 150, 22);
    box->setAlignment(Qt::AlignRight);
    box->bind(&m_host.tables().drawer(), field);
    FocusEvents::enterMovesOn(box);
    FocusEvents::onEnter(box, [this, tag] { onDrawerBoxEnter(tag); });
    return box;
}

Edit *FinancialTransferDialog::listQuestionBox(const char *name, int left, int top)
{
    auto *box = new Edit(this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, 28, 22);
    box->setUpperCase(true);
    box->setMaxLength(1);
    box->setAlignment(Qt::AlignCenter);
    FocusEvents::enterMovesOn(box);
    return box;
}

void FinancialTransferDialog::buildBankGrid()
{
    const int top = 188;
    label(QStringLiteral("Numero C/C"), this, {10, top - 20, 170, 20});
    label(QStringLiteral("Rag."), this, {184, top - 20, 30, 20});
    label(QStringLiteral("ABI-CAB"), this, {218, top - 20, 90, 20});
    label(QStringLiteral("Data Valuta"), this, {312, top - 20, 90, 20});
    label(QStringLiteral("Data E/C"), this, {406, top - 20, 90, 20});
    label(QStringLiteral("€"), this, {500, top - 20, 20, 20});
    settledTotalDisplay = display(this, {502, top - 44, 150, 22}, "settledTotalDisplay");
    settledTotalDisplay->setAlignment(Qt::AlignRight);

    bankGrid = new controls::RecordGrid(this);
    bankGrid->setObjectName(QStringLiteral("bankGrid"));
    bankGrid->setRowHeight(20);
    bankGrid->setVisibleRows(9);
    bankGrid->setGeometry(8, top, 752, bankGrid->sizeHint().height());
    Table &transfers = m_host.tables().transfers();
    QWidget *row = bankGrid->rowPanel();

    const auto box = [&](DbEdit *b, const char *name, const QString &field, int left, int width) {
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 0, width, 20);
        b->bind(&transfers, field);
        return b;
    };
    accountNumberBox = box(new DbEdit(row), "accountNumberBox", QStringLiteral("NumeroCC"), 2, 170);
    accountNumberBox->setUpperCase(true);
    ragioneriaBox = box(new DbEdit(row), "ragioneriaBox", QStringLiteral("Ragioneria"), 176, 30);
    ragioneriaBox->setTabStop(false);
    abiCabBox = box(new DbEdit(row), "abiCabBox", QStringLiteral("ABICAB"), 210, 90);
    abiCabBox->setTabStop(false);
    valueDateBox = static_cast<DateEdit *>(
        box(new DateEdit(row), "valueDateBox", QStringLiteral("DataValuta"), 304, 90));
    statementDateBox = static_cast<DateEdit *>(
        box(new DateEdit(row), "statementDateBox", QStringLiteral("DataEC"), 398, 90));
    transferAmountBox =
        box(new DbEdit(row), "transferAmountBox", QStringLiteral("ContanteEuro"), 492, 150);
    transferAmountBox->setAlignment(Qt::AlignRight);
    bankGrid->setTable(&transfers);

    // The search hint has the help line's place, which the bank grid leaves empty: it covers no
    // box of the grid.
    accountSearchHint = new QLabel(QStringLiteral("Digita F4 per attivare la ricerca"), this);
    accountSearchHint->setObjectName(QStringLiteral("accountSearchHint"));
    accountSearchHint->setStyleSheet(
        QStringLiteral("background: #ffffe1; border: 1px solid black;"));
    accountSearchHint->setGeometry(HelpLine);
    accountSearchHint->hide();
    FocusEvents::onExit(accountNumberBox, [this] { accountSearchHint->hide(); });

    FocusEvents::onEnter(bankGrid, [this] { onBankGridEnter(); });
    FocusEvents::onExit(bankGrid, [this] { inBankGrid = false; });
    FocusEvents::onEnter(accountNumberBox, [this] { onAccountNumberEnter(); });
    FocusEvents::onEnter(ragioneriaBox, [this] { onAccountMatchEnter(); });
    FocusEvents::onEnter(valueDateBox, [this] { onAccountMatchEnter(); });
    // Completing may tell "Data non valida": once the focus has arrived where it was going.
    for (DateEdit *date : {valueDateBox, statementDateBox}) {
        date->setCompletedByScreen(true);
        FocusEvents::onExit(date, [this, date] {
            FocusEvents::afterFocusChange(this, [this, date] { completeDateBox(date); });
        });
    }
    KeyFilter::install(bankGrid, [this](QKeyEvent &key) { return bankGridKeyDown(key); });
}

// --- entry -----------------------------------------------------------------------------------

void FinancialTransferDialog::showSettlement(const QString &desk, const QString &ragioneria,
                                             double squaringNow, const QString &totalText)
{
    deskDisplay->setText(desk);
    ragioneriaDisplay->setText(ragioneria);
    colonneTotalDisplay->setText(totalText);
    squaringDisplay->setText(store::formatNumber(squaringNow, TotalsFormat));
    operationTotal = m_host.operationTotal();
    m_host.tables().setDrawerDesk(desk.toInt());
    euroRate = m_host.euroRate();
    exec();
    QApplication::processEvents();
}

void FinancialTransferDialog::refreshSquaring()
{
    shownSquaring = m_host.computeSquaring();
    squaringDisplay->setText(store::formatNumber(shownSquaring, TotalsFormat));
    settledTotalDisplay->setText(store::formatNumber(operationTotal - shownSquaring, TotalsFormat));
}

void FinancialTransferDialog::setChequeFlag(const QString &flag)
{
    chequeListQuestionBox->setText(flag);
}

int FinancialTransferDialog::totalLabelTop() const
{
    return colonneTotalLabel->y();
}

// --- cash drawer -----------------------------------------------------------------------------

void FinancialTransferDialog::showFieldHelp(int tag)
{
    static const QStringList texts = {
        QStringLiteral("Importo contante in €uro"),
        QStringLiteral("Importo contante in Lire"),
        QStringLiteral("S = Crea (varia se esiste) - N = Salta (annulla se esiste)"),
        QStringLiteral("Importo assegni in €uro"),
        QStringLiteral("Importo assegni in Lire"),
    };
    legend->show();
    if (tag >= 0 && tag < texts.size())
        legend->setText(texts.at(tag));
}

void FinancialTransferDialog::onDrawerBoxEnter(int tag)
{
    m_host.tables().editDrawer();
    inBankGrid = false;
    showFieldHelp(tag);
    funzioni->setText(drawerKeys);
}

void FinancialTransferDialog::onDrawerBoxExit()
{
    if (inBankGrid || canClose)
        return;
    m_host.tables().storeDrawer();
    refreshSquaring();
}

// The end of the cash drawer: on to the bank grid.
void FinancialTransferDialog::onChequesLireExit()
{
    if (canClose || shiftHeld)
        return;
    readyBankGrid();
}

// The drawer is posted and the transfers opened on a row ready for typing, the account first.
void FinancialTransferDialog::readyBankGrid()
{
    m_host.tables().storeDrawer();
    refreshSquaring();
    m_host.tables().openTransfers();
    accountNumberBox->setFocus(Qt::OtherFocusReason);
}

bool FinancialTransferDialog::drawerBoxKeyDown(QKeyEvent &key)
{
    if (isKey(key, Qt::Key_F3)) {
        enterCardLine();
        return true;
    }
    if (isKey(key, Qt::Key_F2)) {
        inBankGrid = true;
        onChequesLireExit();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        abandon();
        return true;
    }
    return false;
}

bool FinancialTransferDialog::chequesLireKeyDown(QKeyEvent &key)
{
    if (m_host.chequesLireTracksShift()) {
        if (key.key() == Qt::Key_Shift)
            shiftHeld = true;
        else if (!(key.modifiers() & Qt::ShiftModifier))
            shiftHeld = false; // a release missed while the focus was elsewhere
        if (shiftHeld && (key.key() == Qt::Key_F2 || key.key() == Qt::Key_Escape))
            return true;
    }
    if (isKey(key, Qt::Key_F2)) {
        inBankGrid = true;
        focusNextChild(); // leaving the box goes on to the bank grid
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        abandon();
        return true;
    }
    return false;
}

void FinancialTransferDialog::chequesLireKeyUp()
{
    shiftHeld = false;
}

void FinancialTransferDialog::onChequeListQuestionEnter()
{
    m_hadCheques = chequeListQuestionBox->text() == QLatin1String("S");
    m_host.tables().editDrawer();
    inBankGrid = false;
    showFieldHelp(2);
    funzioni->setText(drawerKeys);
}

void FinancialTransferDialog::onChequeListQuestionExit()
{
    if (canClose)
        return;
    const QString flag = chequeListQuestionBox->text();
    const bool hadCheques = m_hadCheques; // entering the flag again below recomputes it
    if (flag != QLatin1String("S") && flag != QLatin1String("N")) {
        chequeListQuestionBox->clear();
        chequeListQuestionBox->setFocus(Qt::OtherFocusReason);
    }
    if (flag == QLatin1String("S")) {
        FocusEvents::afterFocusChange(this, [this] { openChequeList(); });
        return;
    }
    if (hadCheques)
        m_host.tables().dropCheques();
    refreshSquaring();
}

// Leaving the flag with "S" opens the list every time, showing the cheques already entered.
void FinancialTransferDialog::openChequeList()
{
    refreshSquaring();
    {
        ChequeListDialog list(m_host, *this);
        list.showChequeList(shownSquaring);
    }
    if (!m_host.tables().hasCheques()) // a new row the list left pending is dropped
        setChequeFlag(QStringLiteral("N"));
    refreshSquaring();
}

// --- bank grid -------------------------------------------------------------------------------

// Shift+Tab from the first cash box and a click reach the grid without passing the cheques-Lire
// box: the grid is readied here as leaving that box readies it.
void FinancialTransferDialog::onBankGridEnter()
{
    inBankGrid = true;
    legend->hide();
    funzioni->setText(bankKeys);
    if (m_host.tables().transfers().isOpen())
        m_host.tables().editTransfer();
    else
        readyBankGrid();
}

void FinancialTransferDialog::onAccountNumberEnter()
{
    legend->hide();
    accountSearchHint->show();
    m_host.tables().editTransfer();
}

// The account match: an account number typed in full takes its ABI-CAB and Ragioneria; any
// other opens the lookup.
void FinancialTransferDialog::onAccountMatchEnter()
{
    accountSearchHint->hide();
    if (canClose || !inBankGrid)
        return;
    Table &accounts = m_host.tables().bankAccounts();
    accounts.setIndexName(QStringLiteral("IdxNumeroCC"));
    accounts.open();
    const QString number = m_host.tables().transfers().value(QStringLiteral("NumeroCC")).toString();
    if (accounts.findKey({number})) {
        takeAccount();
        accounts.close();
        accounts.setIndexName(QString());
        focusAccountWhenEmpty();
        return;
    }
    accounts.setIndexName(QString());
    FocusEvents::afterFocusChange(this, [this] {
        showAccountLookup();
        focusAccountWhenEmpty();
    });
}

void FinancialTransferDialog::showAccountLookup()
{
    // The lookup opened once the focus has settled may find the bank grid already left (F8, F2,
    // ESC typed meanwhile): the account it picks would have no transfer row to go to.
    if (canClose || !inBankGrid || !m_host.tables().transfers().isOpen())
        return;
    BankAccountSearch lookup(m_host, *this);
    lookup.exec();
}

void FinancialTransferDialog::focusAccountWhenEmpty()
{
    Table &transfers = m_host.tables().transfers();
    if (transfers.isOpen() && transfers.value(QStringLiteral("NumeroCC")).toString().isEmpty())
        accountNumberBox->setFocus(Qt::OtherFocusReason);
}

void FinancialTransferDialog::takeAccount()
{
    m_host.tables().takeAccount();
    valueDateBox->setFocus(Qt::OtherFocusReason);
}

// Only a row being typed is completed: after F8, F2 or ESC the table was closed or reopened.
void FinancialTransferDialog::completeDateBox(DateEdit *box)
{
    if (canClose || !m_host.tables().transfers().isEditing())
        return;
    box->setDate(frame::completeDate(box->text()));
}

bool FinancialTransferDialog::bankGridKeyDown(QKeyEvent &key)
{
    if (isKey(key, Qt::Key_F2)) {
        endTransfers();
        return true;
    }
    if (isKey(key, Qt::Key_F4)) {
        if (QApplication::focusWidget() == accountNumberBox) {
            Table &accounts = m_host.tables().bankAccounts();
            accounts.setIndexName(QString());
            accounts.open();
            showAccountLookup();
        }
        return true;
    }
    if (isKey(key, Qt::Key_F8)) {
        backToDrawer();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        abandon();
        return true;
    }
    return false;
}

// F2 in the bank grid: the transfers are kept, including a row still being typed, and the host
// goes on to its confirmation step; cash the rules refuse sends the operator back to the cash
// box.
void FinancialTransferDialog::endTransfers()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused == valueDateBox || focused == statementDateBox)
        completeDateBox(static_cast<DateEdit *>(focused));
    canClose = true;
    if (m_host.tables().transfers().isOpen()) {
        for (DbEdit *box : bankGrid->rowPanel()->findChildren<DbEdit *>())
            box->commit();
    }
    m_host.tables().keepTransfers();
    if (!tellCashVerdict(posting::judgeCash(m_host.settledRegistration()))) {
        canClose = false;
        backToDrawer();
        return;
    }
    postHeader();
    m_host.enterConfirmMode();
    m_host.showSquaringText(
        store::formatNumber(m_host.computeSquaring(), QStringLiteral("#,##0.00")));
    close();
}

void FinancialTransferDialog::backToDrawer()
{
    inBankGrid = false;
    Table &transfers = m_host.tables().transfers();
    transfers.close();
    bankGrid->update();
    transfers.open();
    cashEuroBox->setFocus(Qt::OtherFocusReason);
}

// ESC: the whole settlement goes, the cheques and cards with the drawer that counted them: cheques
// kept without their totals would reach the books beside a settlement that does not count them.
void FinancialTransferDialog::abandon()
{
    canClose = true;
    m_host.tables().dropSettlement();
    postHeader();
    close();
}

void FinancialTransferDialog::postHeader()
{
    m_host.tables().storeHeader();
}

} // namespace desk::settlement
