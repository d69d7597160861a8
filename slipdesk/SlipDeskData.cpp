#include "SlipDeskData.h"

#include "runtime/store/Database.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementRules.h"
#include "settlement/SettlementWork.h"

using namespace desk::store;

namespace desk::slipdesk {

SlipDeskData::SlipDeskData(QObject *parent)
    : premiums::PremiumCollectionData([this] { return QVariant(m_linkedPolicy); }, parent),
      bankRegister(FondoDat, "Abi.DB")
{
    linkBillsTo(QString());
    connect(&policiesWork, &Table::recordChanged, this, &SlipDeskData::linkBillsToCurrentPolicy);
    connect(&policiesWork, &Table::stateChanged, this, &SlipDeskData::linkBillsToCurrentPolicy);

    headerWork.onNewRecord = [this](Table &t) { startRegistration(t); };
    policiesWork.afterPost = [this](Table &t) { onPolicyAfterPost(t); };

    // The drawer's amounts have a display format only: a box being edited shows the plain number.
    for (const char *amount : {"ContanteLire", "ContanteEuro", "AssegnoLire", "AssegnoEuro"})
        drawerWork.setEditFormat(QString::fromLatin1(amount), QString());

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::installSettlementRules(
        chequesWork, transfersWork, bankRegister,
        [this]() -> settlement::SettlementHost & { return *m_screen->settlement(); });
}

void SlipDeskData::deletePolicy()
{
    if (!policiesWork.isOpen())
        policiesWork.open();
    if (!billsWork.isOpen())
        billsWork.open();
    billsWork.cancel();
    for (billsWork.first(); !billsWork.isEmpty(); billsWork.first())
        billsWork.remove();
    if (policiesWork.state() == Table::State::Insert)
        policiesWork.cancel();
    else if (!policiesWork.isEmpty())
        policiesWork.remove();
    refreshBillTotals();
    policiesWork.append();
}

bool SlipDeskData::policyHasBills()
{
    if (!billsWork.isOpen())
        billsWork.open();
    return billsWork.recordCount() > 0;
}

// --- row rules -------------------------------------------------------------------------------

void SlipDeskData::onPolicyAfterPost(Table &t)
{
    refreshBillTotals();
    t.append();
}

void SlipDeskData::linkBillsTo(const QString &policy)
{
    if (policy == m_linkedPolicy && !billsWork.filter().isEmpty())
        return;
    m_linkedPolicy = policy;
    billsWork.setFilter({fieldEquals(QStringLiteral("Polizza"), policy)});
}

void SlipDeskData::linkBillsToCurrentPolicy()
{
    // A new row has no stored number yet; an edited row keeps the one it was stored with.
    const bool stored = policiesWork.isOpen() && policiesWork.state() != Table::State::Insert &&
                        policiesWork.recNo() > 0;
    if (!stored) {
        linkBillsTo(QString());
        return;
    }
    if (policiesWork.state() == Table::State::Browse)
        linkBillsTo(policiesWork.fieldByName(QStringLiteral("Polizza")).asString());
}

// --- posting ---------------------------------------------------------------------------------

void SlipDeskData::readSettlement(posting::Registration &registration)
{
    registration.settlement = m_settlement.read();
    registration.euroRate = m_screen->settlement()->euroRate();
}

void SlipDeskData::saveSettlementRows()
{
    settlement::saveSettlementRows(m_settlement);
}

} // namespace desk::slipdesk
