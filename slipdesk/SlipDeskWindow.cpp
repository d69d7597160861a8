#include "SlipDeskWindow.h"

#include "ledger/CausaleSearch.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Values.h"
#include "settlement/CashTold.h"
#include "settlement/FinancialTransferDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

using namespace desk::store;
using desk::controls::FocusEvents;

namespace desk::slipdesk {

using controls::isKey;

namespace {

const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");
const QString DefaultReason = QStringLiteral("MO30");
const QString CarryForward = QStringLiteral("MO01");

const premiums::CollectionWindowTexts WindowTexts{
    .title = QStringLiteral("INCASSO QUIETANZE"),
    .reasonCaption = QStringLiteral("MOVIMENTO"),
    .dateCaption = QStringLiteral("Data"),
    .listCaption = {},
    .payerHead = QStringLiteral("Descrizione/Nominativo"),
    .countCaption = QStringLiteral("Quietanze N."),
    .totalCaption = QStringLiteral("Per Importo Totale"),
    .euroAfterTotal = true,
};

} // namespace

SlipDeskWindow::SlipDeskWindow(SlipDeskData &dm, QWidget *parent)
    : premiums::PremiumCollectionFrame(suite::SlipDesk, WindowTexts, dm, parent), m_dm(dm)
{
    m_dm.setScreen(this);
    causaleHint = new QLabel(QStringLiteral("Digita F4 per attivare la ricerca"), headerPanel);
    causaleHint->setObjectName(QStringLiteral("causaleHint"));
    causaleHint->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px inset gray; padding: 1px 4px;"));
    causaleHint->hide();
    placeReasonHint(causaleHint);
    FocusEvents::onExit(payerBox, [this] { onPayerExit(); });
    controls::KeyFilter::install(causaleBox,
                                 [this](QKeyEvent &key) { return causaleKeyDown(&key); });
    openWorkTables();
}

SlipDeskWindow::~SlipDeskWindow()
{
    m_dm.setScreen(nullptr);
}

void SlipDeskWindow::clearDisplay()
{
    collectionDateBox->clear();
    billCountLabel->clear();
    billTotalLabel->clear();
    squaringLabel->setText(store::formatNumber(0.0, QStringLiteral("#,##0.00")));
    lastDescription.clear();
}

// --- modes -----------------------------------------------------------------------------------

void SlipDeskWindow::enterEntryMode()
{
    m_entryMode = true;
    PremiumCollectionFrame::enterEntryMode();
}

void SlipDeskWindow::enterConfirmMode()
{
    m_entryMode = false;
    legend->setText(ConfirmLegend);
    confirmFocusBox->setFocus(Qt::OtherFocusReason);
    confirmLock.engage();
}

void SlipDeskWindow::showSquaringText(const QString &text)
{
    squaringLabel->setText(text);
}

int SlipDeskWindow::settlementTop() const
{
    return headerPanel->mapToGlobal(QPoint(0, headerPanel->height())).y() + 10;
}

// --- ledger reason ---------------------------------------------------------------------------

void SlipDeskWindow::onCausaleEnter()
{
    PremiumCollectionFrame::onCausaleEnter();
    causaleHint->show();
}

bool SlipDeskWindow::causaleKeyDown(QKeyEvent *key)
{
    if (key->key() != Qt::Key_F4 || key->modifiers() == Qt::AltModifier)
        return false;
    causaleHint->hide();
    openReasonLookup();
    return true;
}

void SlipDeskWindow::openReasonLookup()
{
    ledger::CausaleSearch lookup(
        m_dm.reasons(), [this](const QString &code) { m_dm.setReason(code); },
        *causaleDescriptionBox, this);
    lookup.move(causaleCaption->mapToGlobal(QPoint(0, 0)).x(),
                causaleBox->mapToGlobal(QPoint(0, causaleBox->height() + 15)).y());
    lookup.exec();
}

void SlipDeskWindow::onCausaleExit()
{
    causaleHint->hide();
    const QString code = causaleBox->text().trimmed();
    if (code.isEmpty()) {
        m_dm.setReason(DefaultReason);
        causaleDescriptionBox->setText(m_dm.reasonDescription(DefaultReason));
        return;
    }
    if (code == CarryForward) {
        FocusEvents::afterFocusChange(this, [this] {
            frame::showWarning(
                QStringLiteral("Impossibile effettuare una registrazione di Riporto "
                               "Saldi con questo Programma!\rUtilizzare il programma "
                               "'Operazioni sulle Colonne'."));
            causaleBox->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (m_dm.knowsReason(code)) {
        causaleDescriptionBox->setText(m_dm.reasonDescription(code));
        return;
    }
    causaleDescriptionBox->setText(QStringLiteral("MOVIMENTO NON CODIFICATO!"));
    FocusEvents::afterFocusChange(this, [this] { openReasonLookup(); });
}

// --- collection date and policy list --------------------------------------------------------

void SlipDeskWindow::onCollectionDateExit()
{
    // Completing may tell "Data non valida": once the focus has arrived where it was going. A
    // focus sent back to the reason (the reason refused, or Shift+Tab) stays there: pulled into
    // the list, it would leave the reason a second time and repeat its check and its warning.
    FocusEvents::afterFocusChange(this, [this] {
        collectionDateBox->setDate(frame::completeDate(collectionDateBox->text()));
        if (QApplication::focusWidget() != causaleBox)
            policyGrid->setFocus(Qt::OtherFocusReason);
    });
}

// One payer paying several policies is typed once.
void SlipDeskWindow::onPayerEnter()
{
    if (!m_dm.policyListOpen())
        return;
    m_dm.editPolicyRow();
    if (lastDescription.isEmpty())
        return;
    m_dm.setPayer(lastDescription);
    payerBox->selectAll();
}

void SlipDeskWindow::onPayerExit()
{
    lastDescription = payerBox->text();
}

bool SlipDeskWindow::policyBillsEntered()
{
    return m_dm.policyHasBills();
}

bool SlipDeskWindow::policyGridKeyDown(QKeyEvent *key)
{
    if (isKey(*key, Qt::Key_Escape)) {
        abandonRegistration();
        return true;
    }
    if (isKey(*key, Qt::Key_F5)) {
        deletePolicy();
        return true;
    }
    if (isKey(*key, Qt::Key_F3)) {
        if (m_entryMode) {
            modifyPolicy();
        } else {
            enterEntryMode();
            causaleBox->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (isKey(*key, Qt::Key_F2)) {
        if (m_entryMode)
            closeList();
        return true;
    }
    if (isKey(*key, Qt::Key_F9)) {
        if (!m_entryMode)
            registerOperation();
        return true;
    }
    if (QApplication::focusWidget() == policyNumberBox)
        return policyNumberKeyPress(key);
    return false;
}

void SlipDeskWindow::abandonRegistration()
{
    confirmLock.release(); // the new registration is typed; the keys' mode stays as it was
    resetRegistration();
    m_dm.refreshBillTotals();
    causaleDescriptionBox->clear();
    causaleBox->setFocus(Qt::OtherFocusReason);
}

// F5: the current policy and its bills go; a row not yet stored is simply dropped.
void SlipDeskWindow::deletePolicy()
{
    policyGrid->setUpdatesEnabled(false);
    m_dm.deletePolicy();
    payerBox->setFocus(Qt::OtherFocusReason);
    policyGrid->setUpdatesEnabled(true);
}

// F3: the stored policy row is stored again, which reopens the window on its bills.
void SlipDeskWindow::modifyPolicy()
{
    Table &policies = m_dm.policies();
    if (!policies.isOpen() || policies.state() == Table::State::Insert ||
        policies.fieldByName(QStringLiteral("Polizza")).asString().isEmpty())
        return;
    policyGrid->setUpdatesEnabled(false);
    {
        const auto repaint = qScopeGuard([this] { policyGrid->setUpdatesEnabled(true); });
        storePolicyRowAgain();
    }
    // Every bill abandoned in the window: the policy leaves the registration, as with F5, rather
    // than stay in the list with nothing to post.
    Table &bills = m_dm.billTable();
    if (policies.isEditing() && bills.isOpen() && bills.recordCount() == 0) {
        deletePolicy();
        return;
    }
    payerBox->setFocus(Qt::OtherFocusReason);
}

// F2: the list is closed and the registration settled.
void SlipDeskWindow::closeList()
{
    listClosed = true;
    m_dm.dropPendingPolicyRow();
    if (m_dm.registrationTotal == 0.0) {
        dropSettlementWhenNothingOwed();
        enterConfirmMode();
        return;
    }
    settle();
}

void SlipDeskWindow::settle()
{
    settlement::FinancialTransferDialog transfer(*this, this);
    transfer.showSettlement(QString::number(desk()), QStringLiteral("1"), computeSquaring(),
                            formatNumber(m_dm.registrationTotal, QStringLiteral("#,##0.00")));
}

bool SlipDeskWindow::goOnDespiteCash(const posting::CashVerdict &verdict)
{
    return settlement::goOnDespiteCash(verdict, *this, [this] { settle(); });
}

// Bills removed after the settlement was typed may leave nothing owed: the settlement typed for
// them goes too, so that no payment is posted for a registration without bills.
void SlipDeskWindow::dropSettlementWhenNothingOwed()
{
    if (m_dm.registrationTotal == 0.0)
        m_dm.emptySettlementTables();
}

void SlipDeskWindow::registerOperation()
{
    if (refusedWithoutBills())
        return;
    dropSettlementWhenNothingOwed();
    // Gone back to the registration (Torna) or posted, the operator types from the reason on.
    settlement::postAndShow(m_dm, *this);
    enterEntryMode();
    causaleBox->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::slipdesk
