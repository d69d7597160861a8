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
#include "runtime/frame/ScreenPlace.h"
#include "runtime/platform/HelpOpener.h"
#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <cmath>

namespace desk::settlement {

using controls::IsKey;

using controls::DateEdit;
using controls::DbEdit;
using controls::FocusEvents;
using controls::KeyFilter;
using controls::TypesCharacter;
using store::Table;

namespace {

const QString AbiHelp = QStringLiteral("ABI della Banca trassata");
const QString ReaderPrompt = QStringLiteral("Inserire documento nel Lettore!");

QLabel *label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

} // namespace

ChequeListDialog::ChequeListDialog(SettlementHost &host, FinancialTransferDialog &transfer)
    : GuardedDialog(&transfer), m_host(host), m_transfer(transfer),
      agencyTable(store::FondoDat, QStringLiteral("IntestazioneAgenzia.DB"))
{
    setWindowTitle(QStringLiteral("Distinta Assegni"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(transfer.width(), 385);
    // Below the transfer's totals; raised as far as it must to end on the screen, its frame
    // taken as tall as the transfer window's.
    const QRect frame(QPoint(0, transfer.y() + transfer.TotalLabelTop() + 10),
                      size() + transfer.frameGeometry().size() - transfer.size());
    move(suite::KeptOnScreen(frame, transfer.screen()->availableGeometry()));
    platform::addHelpKey(this, QStringLiteral("assegni.html"));

    buildGrid();

    auto *keys = label(QStringLiteral("<F2> Fine distinta assegni    <ESC> Abbandona"), this,
                       {8, 300, 500, 22});
    keys->setObjectName(QStringLiteral("keysLabel"));
    keys->setTextFormat(Qt::PlainText);
    Legenda = label(QStringLiteral("legenda"), this, {8, 330, width() - 16, 22});
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    overpaymentWarning = label(QStringLiteral("ATTENZIONE!!! Totale Assegni > Totale Colonne"),
                               this, {8, 270, width() - 16, 24});
    overpaymentWarning->setObjectName(QStringLiteral("overpaymentWarning"));
    overpaymentWarning->setAlignment(Qt::AlignCenter);
    overpaymentWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    overpaymentWarning->hide();

    blinkTimer.setInterval(400);
    connect(&blinkTimer, &QTimer::timeout, this,
            [this] { overpaymentWarning->setVisible(!overpaymentWarning->isVisible()); });
    connect(&chequeReader, &ChequeReader::recordRead, this, &ChequeListDialog::ParseReaderRecord);
    // Queued: an error of reception is told from inside the port's own notification.
    connect(
        &chequeReader, &ChequeReader::errorOccurred, this,
        [](const QString &message) { suite::ShowStandardError(message); }, Qt::QueuedConnection);
    // Told where the reader's prompt blinks: the operator, at the reader, goes on without a key.
    connect(&chequeReader, &ChequeReader::recordDropped, this, [this](const QString &message) {
        if (Reading)
            overpaymentWarning->setText(message);
    });
}

ChequeListDialog::~ChequeListDialog()
{
    m_host.Tables().closeChequeList();
}

double ChequeListDialog::Remaining() const
{
    return m_host.Tables().chequeListRemaining().value_or(0.0);
}

void ChequeListDialog::buildGrid()
{
    const int top = 40;
    label(QStringLiteral("Importo in Euro"), this, {26, top - 34, 110, 16});
    label(QStringLiteral("Importo in Lire"), this, {156, top - 34, 110, 16});
    label(QStringLiteral("Tipo"), this, {272, top - 34, 30, 16});
    label(QStringLiteral("Data"), this, {302, top - 34, 90, 16});
    label(QStringLiteral("ABI"), this, {398, top - 34, 50, 16});
    label(QStringLiteral("Descrizione della Banca Trassata"), this, {454, top - 34, 330, 16});
    label(QStringLiteral("Nr. Assegno"), this, {26, top - 18, 120, 16});
    label(QStringLiteral("CAB"), this, {152, top - 18, 60, 16});
    label(QStringLiteral("Sportello Filiale"), this, {218, top - 18, 330, 16});

    chequeGrid = new controls::RecordGrid(this);
    chequeGrid->setObjectName(QStringLiteral("chequeGrid"));
    chequeGrid->setRowHeight(52);
    chequeGrid->setVisibleRows(4);
    chequeGrid->setGeometry(8, top, width() - 16, chequeGrid->sizeHint().height());
    QWidget *row = chequeGrid->rowPanel();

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
        KeyFilter::install(code, [this](QKeyEvent &key) { return Reading && TypesCharacter(key); });
    chequeGrid->setTable(&m_host.Tables().cheques());

    FocusEvents::onEnter(chequeGrid, [this] { onChequeGridEnter(); });
    FocusEvents::onEnter(amountEuroBox, [this] {
        m_host.Tables().editCheque(true);
        Legenda->setText(QStringLiteral("Importo dell'assegno in €uro"));
    });
    FocusEvents::onExit(amountEuroBox, [this] { onAmountEuroExit(); });
    help(amountLireBox, QStringLiteral(" Importo dell'assegno in Lire"));
    FocusEvents::onExit(amountLireBox, [this] { onAmountLireExit(); });
    help(paymentTypeBox, QStringLiteral("Tipo assegno: B = Bancario, C = Circolare, V = Vaglia"));
    FocusEvents::onExit(paymentTypeBox, [this] { onPaymentTypeExit(); });
    help(chequeDateBox, QStringLiteral("Data di emissione"));
    chequeDateBox->setCompletedByScreen(true);
    FocusEvents::onExit(chequeDateBox, [this] { onChequeDateExit(); });
    FocusEvents::onEnter(abiBox, [this] { ShowAbiHelp(); });
    FocusEvents::onExit(abiBox, [this] { onAbiExit(); });
    help(chequeNumberBox, QStringLiteral("Numero dell'assegno"));
    help(cabBox, QStringLiteral("CAB della Banca trassata"));

    KeyFilter::install(chequeGrid, [this](QKeyEvent &key) { return chequeGridKeyDown(key); });
    KeyFilter::installRelease(chequeGrid, [this](QKeyEvent &) { ShiftHeld = false; });
}

DbEdit *ChequeListDialog::box(DbEdit *edit, const char *name, const QString &field,
                              const QRect &place)
{
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setUpperCase(true);
    edit->bind(&m_host.Tables().cheques(), field);
    return edit;
}

void ChequeListDialog::ShowAbiHelp()
{
    Legenda->setText(Reading ? QStringLiteral("Lettura in corso (ESC = Annulla lettura)")
                             : AbiHelp);
}

void ChequeListDialog::help(QWidget *box, const QString &text)
{
    FocusEvents::onEnter(box, [this, text] { Legenda->setText(text); });
}

// --- entry and totals ------------------------------------------------------------------------

void ChequeListDialog::ShowChequeList(double remaining)
{
    m_host.Tables().openChequeList(remaining, [this](double left) { ShowOverpayment(left < 0); });
    m_host.Tables().beginCheque();
    agencyTable.open();
    ReaderEnabled =
        agencyTable.value(QStringLiteral("FlagLettore")).toString() == QLatin1String("SI");
    if (ReaderEnabled)
        m_port = agencyTable.value(QStringLiteral("PortaCom")).toInt();
    agencyTable.close();
    exec(); // the Euro box is the first in tab order
}

void ChequeListDialog::ShowOverpayment(bool shown)
{
    overpaymentWarning->setVisible(shown);
    if (shown)
        blinkTimer.start();
    else
        blinkTimer.stop();
}

// --- row handlers ----------------------------------------------------------------------------

void ChequeListDialog::onChequeGridEnter()
{
    m_host.Tables().editCheque();
    amountEuroBox->setFocus(Qt::OtherFocusReason);
}

// A cheque in Euro has no Lire amount and skips the Lire box; a cheque without Euro amount is
// offered in Lire.
void ChequeListDialog::onAmountEuroExit()
{
    if (!m_host.Tables().cheques().isEditing())
        return;
    // Halves go to the even number of Lire.
    if (m_host.Tables().settleChequeInEuro(std::nearbyint(Remaining() * m_transfer.EuroRate)))
        paymentTypeBox->setFocus(Qt::TabFocusReason);
}

void ChequeListDialog::onAmountLireExit()
{
    if (m_host.Tables().cheques().isEditing() && m_host.Tables().offerChequeInEuro(Remaining()))
        amountEuroBox->setFocus(Qt::BacktabFocusReason);
}

void ChequeListDialog::onPaymentTypeExit()
{
    if (Abandoning || ShiftHeld || !m_host.Tables().cheques().isEditing())
        return;
    if (!m_host.Tables().checkPaymentType())
        paymentTypeBox->setFocus(Qt::OtherFocusReason);
}

// Completing may tell "Data non valida", and a reading may tell that the port cannot be opened:
// both once the focus has arrived where it was going.
void ChequeListDialog::onChequeDateExit()
{
    if (!m_host.Tables().cheques().isEditing())
        return;
    FocusEvents::afterFocusChange(this, [this, back = ShiftHeld] { DateCompleted(back); });
}

void ChequeListDialog::DateCompleted(bool back)
{
    if (!m_host.Tables().cheques().isEditing())
        return;
    chequeDateBox->setDate(suite::CompleteDate(chequeDateBox->text()));
    if (back)
        return;
    if (ReaderEnabled) {
        StartReading();
        return;
    }
    m_host.Tables().markChequeIdentification();
    abiBox->setFocus(Qt::TabFocusReason);
    abiBox->selectAll(); // typed over, as when the box is entered
}

void ChequeListDialog::onAbiExit()
{
    if (Reading || !m_host.Tables().cheques().isEditing())
        return;
    m_host.Tables().nameChequeBank();
}

bool ChequeListDialog::chequeGridKeyDown(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Shift || (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)
        ShiftHeld = true;
    if (IsKey(key, Qt::Key_F2)) {
        EndList();
        return true;
    }
    if (IsKey(key, Qt::Key_Escape)) {
        if (Reading)
            CancelReading();
        else
            AbandonList();
        return true;
    }
    return false;
}

// F2: the row being typed is stored when it identifies a cheque with an amount.
void ChequeListDialog::EndList()
{
    CanClose = true;
    if (QApplication::focusWidget() == chequeDateBox)
        chequeDateBox->setDate(suite::CompleteDate(chequeDateBox->text()));
    for (DbEdit *edit : chequeGrid->rowPanel()->findChildren<DbEdit *>())
        edit->commit();
    m_host.Tables().keepCheques();
    close();
}

// ESC: every cheque of the registration goes, also those of an earlier opening.
void ChequeListDialog::AbandonList()
{
    Abandoning = true;
    CanClose = true;
    m_host.Tables().abandonCheques();
    m_transfer.SetChequeFlag(QStringLiteral("N"));
    close();
}

// --- reader link -----------------------------------------------------------------------------

void ChequeListDialog::StartReading()
{
    // A second start while reading keeps the warning text saved by the first.
    if (!Reading)
        SavedWarning = overpaymentWarning->text();
    Reading = true;
    if (abiBox->hasFocus())
        ShowAbiHelp();
    overpaymentWarning->setText(ReaderPrompt);
    if (chequeReader.start(m_port))
        blinkTimer.start();
}

void ChequeListDialog::ParseReaderRecord(const ReaderFields &fields)
{
    m_host.Tables().takeReadCheque(fields.chequeNumber, fields.abi, fields.cab);
    amountEuroBox->setFocus(Qt::OtherFocusReason);
    Reading = false;
    blinkTimer.stop();
    overpaymentWarning->setText(SavedWarning);
    overpaymentWarning->hide();
}

void ChequeListDialog::CancelReading()
{
    Reading = false;
    chequeReader.cancel();
    Legenda->setText(AbiHelp);
    blinkTimer.stop();
    overpaymentWarning->setText(SavedWarning);
    overpaymentWarning->hide();
}

} // namespace desk::settlement
