#include "UFrmSlipDesk.h"

#include "ledger/RegistrationLedger.h"
#include "ledger/UFrmRicercaCausaliMastrino.h"
#include "posting/RegistrationPosting.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Values.h"
#include "settlement/DrawerTable.h"
#include "settlement/UFrmConfermaReg.h"
#include "settlement/UFrmGCF.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

using namespace desk::store;
using desk::controls::FocusEvents;
using desk::posting::SquaringChoice;

namespace desk::receipts {

namespace {

const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");
const QString DefaultReason = QStringLiteral("MO30");
const QString CarryForward = QStringLiteral("MO01");

const bills::CollectionWindowTexts WindowTexts{
    .title = QStringLiteral("INCASSO QUIETANZE"),
    .reasonCaption = QStringLiteral("MOVIMENTO"),
    .dateCaption = QStringLiteral("Data"),
    .listCaption = {},
    .payerHead = QStringLiteral("Descrizione/Nominativo"),
    .countCaption = QStringLiteral("Quietanze N."),
    .totalCaption = QStringLiteral("Per Importo Totale"),
    .euroAfterTotal = true,
};

bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFrmSlipDesk::TFrmSlipDesk(TDmQuietanze &dm, QWidget *parent)
    : bills::PremiumCollectionFrame(suite::SlipDesk, WindowTexts, dm, parent), m_dm(dm)
{
    m_dm.SetScreen(this);
    htCausale = new QLabel(QStringLiteral("Digita F4 per attivare la ricerca"), Panel2);
    htCausale->setObjectName(QStringLiteral("htCausale"));
    htCausale->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px inset gray; padding: 1px 4px;"));
    htCausale->hide();
    PlaceReasonHint(htCausale);
    FocusEvents::onExit(DBEditN3, [this] { DBEditN3Exit(); });
    DbCM->installEventFilter(this);
    FormCreate();
}

TFrmSlipDesk::~TFrmSlipDesk()
{
    m_dm.SetScreen(nullptr);
}

bool TFrmSlipDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DbCM && event->type() == QEvent::KeyPress)
        return DbCMKeyDown(static_cast<QKeyEvent *>(event));
    return bills::PremiumCollectionFrame::eventFilter(watched, event);
}

void TFrmSlipDesk::ClearDisplay()
{
    datatitoli->clear();
    stquante->clear();
    stTotale->clear();
    edSquadratura->setText(QStringLiteral("0"));
    LastDescription.clear();
}

// --- modes -----------------------------------------------------------------------------------

void TFrmSlipDesk::EnterEntryMode()
{
    m_entryMode = true;
    PremiumCollectionFrame::EnterEntryMode();
}

void TFrmSlipDesk::EnterConfirmMode()
{
    m_entryMode = false;
    Legenda->setText(ConfirmLegend);
    TF8->setFocus(Qt::OtherFocusReason);
    confirmLock.engage();
}

void TFrmSlipDesk::ShowSquaringText(const QString &text)
{
    edSquadratura->setText(text);
}

int TFrmSlipDesk::SettlementTop() const
{
    return Panel2->mapToGlobal(QPoint(0, Panel2->height())).y() + 10;
}

// --- ledger reason ---------------------------------------------------------------------------

void TFrmSlipDesk::DbCMEnter()
{
    PremiumCollectionFrame::DbCMEnter();
    htCausale->show();
}

bool TFrmSlipDesk::DbCMKeyDown(QKeyEvent *key)
{
    if (key->key() != Qt::Key_F4 || key->modifiers() == Qt::AltModifier)
        return false;
    htCausale->hide();
    OpenReasonLookup();
    return true;
}

void TFrmSlipDesk::OpenReasonLookup()
{
    ledger::TFrmRicercaCausaliMastrino lookup(m_dm.TbCausaliMastrino, m_dm.TbMovimentiTmp, *edCM,
                                              this);
    lookup.move(LbMovimento->mapToGlobal(QPoint(0, 0)).x(),
                DbCM->mapToGlobal(QPoint(0, DbCM->height() + 15)).y());
    lookup.exec();
}

void TFrmSlipDesk::DbCMExit()
{
    htCausale->hide();
    Table &header = m_dm.TbMovimentiTmp;
    const QString code = DbCM->text().trimmed();
    if (code.isEmpty()) {
        if (!header.isEditing())
            header.edit();
        header.setValue(QStringLiteral("CausaleMastrino"), DefaultReason);
        edCM->setText(m_dm.ReasonDescription(DefaultReason));
        return;
    }
    if (code == CarryForward) {
        FocusEvents::afterFocusChange(this, [this] {
            suite::ShowWarning(
                QStringLiteral("Impossibile effettuare una registrazione di Riporto "
                               "Saldi con questo Programma!\rUtilizzare il programma "
                               "'Operazioni sulle Colonne'."));
            DbCM->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    m_dm.TbCausaliMastrino.open();
    if (m_dm.TbCausaliMastrino.findKey({code})) {
        edCM->setText(m_dm.ReasonDescription(code));
        return;
    }
    edCM->setText(QStringLiteral("MOVIMENTO NON CODIFICATO!"));
    FocusEvents::afterFocusChange(this, [this] { OpenReasonLookup(); });
}

// --- collection date and policy list --------------------------------------------------------

void TFrmSlipDesk::datatitoliExit()
{
    // Completing may tell "Data non valida": once the focus has arrived where it was going. A
    // focus sent back to the reason (the reason refused, or Shift+Tab) stays there: pulled into
    // the list, it would leave the reason a second time and repeat its check and its warning.
    FocusEvents::afterFocusChange(this, [this] {
        datatitoli->setDate(suite::CompleteDate(datatitoli->text()));
        if (QApplication::focusWidget() != DbCM)
            GrigliaPolizze->setFocus(Qt::OtherFocusReason);
    });
}

// One payer paying several policies is typed once.
void TFrmSlipDesk::DBEditN3Enter()
{
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen())
        return;
    if (!policies.isEditing())
        policies.edit();
    if (LastDescription.isEmpty())
        return;
    if (policies.fieldByName(QStringLiteral("Descrizione")).asString() != LastDescription)
        policies.setValue(QStringLiteral("Descrizione"), LastDescription);
    DBEditN3->selectAll();
}

void TFrmSlipDesk::DBEditN3Exit()
{
    LastDescription = DBEditN3->text();
}

bool TFrmSlipDesk::PolicyBillsEntered()
{
    Table &bills = m_dm.TbTitoliTmp;
    if (!bills.isOpen())
        bills.open();
    return bills.recordCount() > 0;
}

bool TFrmSlipDesk::GrigliaPolizzeKeyDown(QKeyEvent *key)
{
    if (isKey(*key, Qt::Key_Escape)) {
        AbandonRegistration();
        return true;
    }
    if (isKey(*key, Qt::Key_F5)) {
        DeletePolicy();
        return true;
    }
    if (isKey(*key, Qt::Key_F3)) {
        if (m_entryMode) {
            ModifyPolicy();
        } else {
            EnterEntryMode();
            DbCM->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (isKey(*key, Qt::Key_F2)) {
        if (m_entryMode)
            CloseList();
        return true;
    }
    if (isKey(*key, Qt::Key_F9)) {
        if (!m_entryMode)
            RegisterOperation();
        return true;
    }
    if (QApplication::focusWidget() == DBEditN6)
        return PolicyNumberKeyPress(key);
    return false;
}

void TFrmSlipDesk::AbandonRegistration()
{
    confirmLock.release(); // the new registration is typed; the keys' mode stays as it was
    ResetRegistration();
    m_dm.RefreshBillTotals();
    edCM->clear();
    DbCM->setFocus(Qt::OtherFocusReason);
}

// F5: the current policy and its bills go; a row not yet stored is simply dropped.
void TFrmSlipDesk::DeletePolicy()
{
    Table &policies = m_dm.TbPolizzeTmp;
    Table &bills = m_dm.TbTitoliTmp;
    GrigliaPolizze->setUpdatesEnabled(false);
    if (!policies.isOpen())
        policies.open();
    if (!bills.isOpen())
        bills.open();
    bills.cancel();
    for (bills.first(); !bills.isEmpty(); bills.first())
        bills.remove();
    if (policies.state() == Table::State::Insert)
        policies.cancel();
    else if (!policies.isEmpty())
        policies.remove();
    m_dm.RefreshBillTotals();
    policies.append();
    DBEditN3->setFocus(Qt::OtherFocusReason);
    GrigliaPolizze->setUpdatesEnabled(true);
}

// F3: the stored policy row is stored again, which reopens the window on its bills.
void TFrmSlipDesk::ModifyPolicy()
{
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen() || policies.state() == Table::State::Insert ||
        policies.fieldByName(QStringLiteral("Polizza")).asString().isEmpty())
        return;
    GrigliaPolizze->setUpdatesEnabled(false);
    {
        const auto repaint = qScopeGuard([this] { GrigliaPolizze->setUpdatesEnabled(true); });
        StorePolicyRowAgain();
    }
    // Every bill abandoned in the window: the policy leaves the registration, as with F5, rather
    // than stay in the list with nothing to post.
    if (policies.isEditing() && m_dm.TbTitoliTmp.isOpen() && m_dm.TbTitoliTmp.recordCount() == 0) {
        DeletePolicy();
        return;
    }
    DBEditN3->setFocus(Qt::OtherFocusReason);
}

// F2: the list is closed and the registration settled.
void TFrmSlipDesk::CloseList()
{
    ListClosed = true;
    Table &policies = m_dm.TbPolizzeTmp;
    if (policies.isOpen())
        policies.cancel();
    if (m_dm.RegistrationTotal == 0.0) {
        DropSettlementWhenNothingOwed();
        EnterConfirmMode();
        return;
    }
    settlement::TFrmGCF transfer(*this, this);
    transfer.ShowSettlement(QString::number(CashDesk()), QStringLiteral("1"), ComputeSquaring(),
                            stTotale->text());
}

// Bills removed after the settlement was typed may leave nothing owed: the settlement typed for
// them goes too, so that no payment is posted for a registration without bills.
void TFrmSlipDesk::DropSettlementWhenNothingOwed()
{
    if (m_dm.RegistrationTotal == 0.0)
        m_dm.EmptySettlementTables();
}

void TFrmSlipDesk::RegisterOperation()
{
    QString description;
    DropSettlementWhenNothingOwed();
    Squaring = ComputeSquaring();
    const double total = m_dm.RegistrationTotal;
    const std::optional<SquaringChoice> choice =
        settlement::AskSquaringChoice(Squaring, m_dm.CassettoTmp, this);
    if (choice == SquaringChoice::Torna) {
        EnterEntryMode();
        DbCM->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (choice == SquaringChoice::Compensa) { // a compensation row on the agents' column
        Table &policies = m_dm.TbPolizzeTmp;
        if (!policies.isOpen())
            policies.open();
        policies.first();
        description = suite::FixedWidthDescription(
            policies.fieldByName(QStringLiteral("Descrizione")).asString());
    }
    posting::Registration registration = m_dm.ComposeRegistration(total);
    registration.squaring = choice;
    registration.compensationDescription = description;
    const posting::PostedRegistration posted = posting::PostRegistration(registration);
    ShowPostingNotice(suite::PostedNumberNotice(
        formatNumber(registration.shownNumber, QStringLiteral("00000")), posted.number));
    if (AccountingLinkOn() && posted.number != 0)
        ledger::LinkRegistration(registration, posted.number);
    m_dm.OpenNextRegistration([this] { ClearDisplay(); });
    EnterEntryMode();
    DbCM->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::receipts
