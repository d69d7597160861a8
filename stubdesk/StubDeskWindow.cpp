#include "StubDeskWindow.h"

#include "posting/PostingRules.h"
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

#include <QApplication>
#include <QKeyEvent>

using namespace desk::store;
using desk::controls::FocusEvents;

namespace desk::stubdesk {

namespace {

const QString PostalReason = QStringLiteral("MO32");

const premiums::CollectionWindowTexts WindowTexts{
    .title = QStringLiteral("INCASSO CON C/C POSTALE"),
    .reasonCaption = QStringLiteral("&Causale del Mastrino"),
    .dateCaption = QStringLiteral("Data Incasso"),
    .listCaption = QStringLiteral("POLIZZE"),
    .payerHead = QStringLiteral("Contraente"),
    .countCaption = QStringLiteral("Nr. Titoli"),
    .totalCaption = QStringLiteral("Totale"),
    .euroAfterTotal = false,
};

} // namespace

StubDeskWindow::StubDeskWindow(StubDeskData &dm, QWidget *parent)
    : premiums::PremiumCollectionFrame(suite::StubDesk, WindowTexts, dm, parent), m_dm(dm)
{
    m_dm.setScreen(this);
    policyGrid->setAllowInsert(false);
    controls::KeyFilter::install(policyNumberBox,
                                 [this](QKeyEvent &key) { return policyNumberKeyPress(&key); });
    openWorkTables();
}

StubDeskWindow::~StubDeskWindow()
{
    m_dm.setScreen(nullptr);
}

QString StubDeskWindow::typedPolicyNumber() const
{
    return policyNumberBox->text();
}

// --- reason and collection date --------------------------------------------------------------

// The postal reason is the only one: an empty box takes it, anything else is wiped.
void StubDeskWindow::onCausaleExit()
{
    const QString code = causaleBox->text().trimmed();
    if (code.isEmpty()) {
        m_dm.setReason(PostalReason);
        causaleDescriptionBox->setText(m_dm.reasonDescription(PostalReason));
    } else if (code != PostalReason) {
        m_dm.setReason(QString());
        causaleBox->setFocus(Qt::OtherFocusReason);
    }
}

// An impossible date is told in a message box: the completion waits until the focus has settled.
void StubDeskWindow::onCollectionDateExit()
{
    FocusEvents::afterFocusChange(this, [this] {
        collectionDateBox->setDate(frame::completeDate(collectionDateBox->text()));
        if (!policyGrid->isAncestorOf(QApplication::focusWidget()))
            policyGrid->setFocus(Qt::OtherFocusReason);
    });
}

// --- policy grid -----------------------------------------------------------------------------

// A stored policy with its bills is complete: reaching its payer box posts it.
bool StubDeskWindow::policyStored()
{
    Table &policies = m_dm.policies();
    return policies.isOpen() && policies.recordCount() > 0 &&
           m_dm.policyBillSums(policies.fieldByName(QStringLiteral("Polizza")).asString()).count >
               0;
}

void StubDeskWindow::onPayerEnter()
{
    m_dm.editPolicyRow();
    if (!policyStored() || m_postingQueued)
        return;
    // The posting opens windows of its own: it runs once the focus has settled.
    m_postingQueued = true;
    FocusEvents::afterFocusChange(this, [this] {
        m_postingQueued = false;
        // A window opened meanwhile (F3 reopening the bills) owns the work tables until it closes.
        if (policyStored() && !QApplication::activeModalWidget())
            registerPostalSlip();
    });
}

bool StubDeskWindow::policyBillsEntered()
{
    const QString policy = m_dm.policies().fieldByName(QStringLiteral("Polizza")).asString();
    return !policy.isEmpty() && m_dm.policyBillSums(policy).count > 0;
}

bool StubDeskWindow::policyGridKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        abandonRegistration();
        return true;
    case Qt::Key_F5:
        deletePolicyRow();
        return true;
    case Qt::Key_F3:
        modifyPolicyRow();
        return true;
    case Qt::Key_F2:
        listClosed = true;
        m_dm.dropPendingPolicyRow();
        return true;
    default:
        return false;
    }
}

void StubDeskWindow::abandonRegistration()
{
    resetRegistration();
    causaleDescriptionBox->clear();
    // The totals of the registration thrown away are no longer true.
    billCountLabel->clear();
    billTotalLabel->clear();
    causaleBox->setFocus(Qt::OtherFocusReason);
}

void StubDeskWindow::deletePolicyRow()
{
    m_dm.deletePolicy();
    payerBox->setFocus(Qt::OtherFocusReason);
}

void StubDeskWindow::modifyPolicyRow()
{
    Table &policies = m_dm.policies();
    if (!policies.isOpen() || policies.state() == Table::State::Insert ||
        policyNumberBox->text().trimmed().isEmpty())
        return;
    storePolicyRowAgain();
    if (QApplication::focusWidget() == payerBox)
        onPayerEnter(); // already there: the posting follows all the same
    else
        payerBox->setFocus(Qt::OtherFocusReason);
}

// The settlement of this program is always one transfer onto the postal account, for the bills
// less the advances; then the registration is posted.
void StubDeskWindow::registerPostalSlip()
{
    if (refusedWithoutBills())
        return;
    if (!m_dm.postalAccountNumber()) {
        frame::showWarning(QStringLiteral("Non risulta nessun C/C Postale nell'archivio Banche!!!\n"
                                          "Operazione abortita!!!"));
        close(); // the program ends
        return;
    }
    // Settled by its transfer, it always squares: nothing is asked.
    settlement::postAndShow(m_dm, *this);
    causaleBox->setFocus(Qt::OtherFocusReason);
}

void StubDeskWindow::clearDisplay()
{
    collectionDateBox->clear();
    billCountLabel->clear();
    billTotalLabel->clear();
}

} // namespace desk::stubdesk
