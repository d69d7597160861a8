#include "ChequeListDialog.h"

#include "FinancialTransferDialog.h"
#include "SettlementHost.h"
#include "SettlementRules.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace desk::settlement {

using controls::isKey;

using controls::DateEdit;
using controls::DbEdit;
using controls::FocusEvents;
using controls::KeyFilter;
using controls::typesCharacter;

namespace {

const QString AbiHelp = QStringLiteral("ABI della Banca trassata");
const QString ReaderPrompt = QStringLiteral("Inserire documento nel Lettore!");

} // namespace

ChequeListDialog::ChequeListDialog(SettlementHost &host, FinancialTransferDialog &transfer)
    : SlipListDialog(transfer, host.tables().cheques(), QStringLiteral("Distinta Assegni"), 385,
                     QStringLiteral("assegni.html")),
      m_host(host), m_transfer(transfer),
      agencyTable(store::FondoDat, QStringLiteral("IntestazioneAgenzia.DB"))
{
    buildGrid();
    addHelpLines(QStringLiteral("<F2> Fine distinta assegni    <ESC> Abbandona"), 300,
                 QStringLiteral("legenda"), 330);
    overpaymentWarning = label(QStringLiteral("ATTENZIONE!!! Totale Assegni > Totale Colonne"),
                               this, {8, 270, width() - 16, 24});
    overpaymentWarning->setObjectName(QStringLiteral("overpaymentWarning"));
    overpaymentWarning->setAlignment(Qt::AlignCenter);
    overpaymentWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    overpaymentWarning->hide();

    blinkTimer.setInterval(400);
    connect(&blinkTimer, &QTimer::timeout, this,
            [this] { overpaymentWarning->setVisible(!overpaymentWarning->isVisible()); });
    connect(&chequeReader, &ChequeReader::recordRead, this, &ChequeListDialog::parseReaderRecord);
    // Queued: an error of reception is told from inside the port's own notification.
    connect(
        &chequeReader, &ChequeReader::errorOccurred, this,
        [](const QString &message) { frame::showStandardError(message); }, Qt::QueuedConnection);
    // Told where the reader's prompt blinks: the operator, at the reader, goes on without a key.
    connect(&chequeReader, &ChequeReader::recordDropped, this, [this](const QString &message) {
        if (reading)
            overpaymentWarning->setText(message);
    });
}

ChequeListDialog::~ChequeListDialog()
{
    m_host.tables().closeChequeList();
}

double ChequeListDialog::m_remaining() const
{
    return m_host.tables().chequeListRemaining().value_or(0.0);
}

void ChequeListDialog::buildGrid()
{
    const int top = 40;
    addCaptions(top - 34,
                {QStringLiteral("Importo in Euro"), QStringLiteral("Importo in Lire"),
                 QStringLiteral("Tipo"), QStringLiteral("Data"), QStringLiteral("ABI"),
                 QStringLiteral("Descrizione della Banca Trassata")},
                {26, 156, 272, 302, 398, 454}, {110, 110, 30, 90, 50, 330});
    addCaptions(
        top - 18,
        {QStringLiteral("Nr. Assegno"), QStringLiteral("CAB"), QStringLiteral("Sportello Filiale")},
        {26, 152, 218}, {120, 60, 330});

    addGrid("chequeGrid", top, 52, 4);
    QWidget *row = slipGrid->rowPanel();

    // Created in tab order: amounts, type, date, ABI, cheque number, CAB; the names are skipped.
    label(QStringLiteral("€"), row, {4, 2, 12, 22});
    amountEuroBox =
        box(new DbEdit(row), "amountEuroBox", QStringLiteral("ImportoEuro"), {18, 2, 110, 22});
    label(QStringLiteral("L."), row, {134, 2, 14, 22});
    amountLireBox =
        box(new DbEdit(row), "amountLireBox", QStringLiteral("ImportoLire"), {148, 2, 110, 22});
    paymentTypeBox =
        box(new DbEdit(row), "paymentTypeBox", QStringLiteral("TipoPagamento"), {264, 2, 26, 22});
    chequeDateBox = static_cast<DateEdit *>(
        box(new DateEdit(row), "chequeDateBox", QStringLiteral("DataAssegno"), {294, 2, 96, 22}));
    abiBox = box(new DbEdit(row), "abiBox", QStringLiteral("ABI"), {396, 2, 52, 22});
    bankNameBox = box(new DbEdit(row), "bankNameBox", QStringLiteral("Banca"), {454, 2, 330, 22});
    chequeNumberBox =
        box(new DbEdit(row), "chequeNumberBox", QStringLiteral("NumeroAssegno"), {18, 27, 126, 22});
    cabBox = box(new DbEdit(row), "cabBox", QStringLiteral("CAB"), {150, 27, 62, 22});
    branchNameBox =
        box(new DbEdit(row), "branchNameBox", QStringLiteral("Filiale"), {218, 27, 330, 22});
    for (DbEdit *amount : {amountEuroBox, amountLireBox})
        amount->setAlignment(Qt::AlignRight);
    for (DbEdit *name : {bankNameBox, branchNameBox}) {
        name->setReadOnly(true);
        name->setTabStop(false);
    }
    // While a cheque is being read its identification comes from the reader only.
    for (DbEdit *code : {abiBox, chequeNumberBox, cabBox})
        KeyFilter::install(code, [this](QKeyEvent &key) { return reading && typesCharacter(key); });
    bindGrid(amountEuroBox);

    FocusEvents::onEnter(amountEuroBox, [this] {
        m_host.tables().editCheque(true);
        legend->setText(QStringLiteral("Importo dell'assegno in €uro"));
    });
    FocusEvents::onExit(amountEuroBox, [this] { onAmountEuroExit(); });
    help(amountLireBox, QStringLiteral(" Importo dell'assegno in Lire"));
    FocusEvents::onExit(amountLireBox, [this] { onAmountLireExit(); });
    help(paymentTypeBox, QStringLiteral("Tipo assegno: B = Bancario, C = Circolare, V = Vaglia"));
    FocusEvents::onExit(paymentTypeBox, [this] { onPaymentTypeExit(); });
    help(chequeDateBox, QStringLiteral("Data di emissione"));
    chequeDateBox->setCompletedByScreen(true);
    FocusEvents::onExit(chequeDateBox, [this] { onChequeDateExit(); });
    FocusEvents::onEnter(abiBox, [this] { showAbiHelp(); });
    FocusEvents::onExit(abiBox, [this] { onAbiExit(); });
    help(chequeNumberBox, QStringLiteral("Numero dell'assegno"));
    help(cabBox, QStringLiteral("CAB della Banca trassata"));

    KeyFilter::installRelease(slipGrid, [this](QKeyEvent &) { shiftHeld = false; });
}

void ChequeListDialog::showAbiHelp()
{
    legend->setText(reading ? QStringLiteral("Lettura in corso (ESC = Annulla lettura)") : AbiHelp);
}

// --- entry and totals ------------------------------------------------------------------------

void ChequeListDialog::showChequeList(double remaining)
{
    m_host.tables().openChequeList(remaining, [this](double left) { showOverpayment(left < 0); });
    m_host.tables().beginCheque();
    agencyTable.open();
    readerEnabled =
        agencyTable.value(QStringLiteral("FlagLettore")).toString() == QLatin1String("SI");
    if (readerEnabled)
        m_port = agencyTable.value(QStringLiteral("PortaCom")).toInt();
    agencyTable.close();
    exec(); // the Euro box is the first in tab order
}

void ChequeListDialog::showOverpayment(bool shown)
{
    overpaymentWarning->setVisible(shown);
    if (shown)
        blinkTimer.start();
    else
        blinkTimer.stop();
}

// --- row handlers ----------------------------------------------------------------------------

void ChequeListDialog::editSlip()
{
    m_host.tables().editCheque();
}

// A cheque in Euro has no Lire amount and skips the Lire box; a cheque without Euro amount is
// offered in Lire.
void ChequeListDialog::onAmountEuroExit()
{
    if (!m_host.tables().cheques().isEditing())
        return;
    // Halves go to the even number of Lire.
    if (m_host.tables().settleChequeInEuro(std::nearbyint(m_remaining() * m_transfer.euroRate)))
        paymentTypeBox->setFocus(Qt::TabFocusReason);
}

void ChequeListDialog::onAmountLireExit()
{
    if (m_host.tables().cheques().isEditing() && m_host.tables().offerChequeInEuro(m_remaining()))
        amountEuroBox->setFocus(Qt::BacktabFocusReason);
}

void ChequeListDialog::onPaymentTypeExit()
{
    if (abandoning || shiftHeld || !m_host.tables().cheques().isEditing())
        return;
    if (!m_host.tables().checkPaymentType())
        paymentTypeBox->setFocus(Qt::OtherFocusReason);
}

// Completing may tell "Data non valida", and a reading may tell that the port cannot be opened:
// both once the focus has arrived where it was going.
void ChequeListDialog::onChequeDateExit()
{
    if (!m_host.tables().cheques().isEditing())
        return;
    FocusEvents::afterFocusChange(this, [this, back = shiftHeld] { dateCompleted(back); });
}

void ChequeListDialog::dateCompleted(bool back)
{
    if (!m_host.tables().cheques().isEditing())
        return;
    chequeDateBox->setDate(frame::completeDate(chequeDateBox->text()));
    if (back)
        return;
    if (readerEnabled) {
        startReading();
        return;
    }
    m_host.tables().markChequeIdentification();
    abiBox->setFocus(Qt::TabFocusReason);
    abiBox->selectAll(); // typed over, as when the box is entered
}

void ChequeListDialog::onAbiExit()
{
    if (reading || !m_host.tables().cheques().isEditing())
        return;
    m_host.tables().nameChequeBank();
}

bool ChequeListDialog::listKeyDown(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Shift || (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)
        shiftHeld = true;
    if (reading && isKey(key, Qt::Key_Escape)) {
        cancelReading();
        return true;
    }
    return false;
}

void ChequeListDialog::completeTyping()
{
    if (QApplication::focusWidget() == chequeDateBox)
        chequeDateBox->setDate(frame::completeDate(chequeDateBox->text()));
}

// F2: the row being typed is stored when it identifies a cheque with an amount.
void ChequeListDialog::keepSlips()
{
    m_host.tables().keepCheques();
}

void ChequeListDialog::dropSlips()
{
    abandoning = true;
    m_host.tables().abandonCheques();
    m_transfer.setChequeFlag(QStringLiteral("N"));
}

// --- reader link -----------------------------------------------------------------------------

void ChequeListDialog::startReading()
{
    // A second start while reading keeps the warning text saved by the first.
    if (!reading)
        savedWarning = overpaymentWarning->text();
    reading = true;
    if (abiBox->hasFocus())
        showAbiHelp();
    overpaymentWarning->setText(ReaderPrompt);
    if (chequeReader.start(m_port))
        blinkTimer.start();
}

void ChequeListDialog::parseReaderRecord(const ReaderFields &fields)
{
    m_host.tables().takeReadCheque(fields.chequeNumber, fields.abi, fields.cab);
    amountEuroBox->setFocus(Qt::OtherFocusReason);
    reading = false;
    blinkTimer.stop();
    overpaymentWarning->setText(savedWarning);
    overpaymentWarning->hide();
}

void ChequeListDialog::cancelReading()
{
    reading = false;
    chequeReader.cancel();
    legend->setText(AbiHelp);
    blinkTimer.stop();
    overpaymentWarning->setText(savedWarning);
    overpaymentWarning->hide();
}

} // namespace desk::settlement
