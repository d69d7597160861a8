/*
 * Keeps the slip desk's work tables in step and turns them into a posted registration. Changes of
 * record or state in the policy table move the filter on the bill table, so the bills in view
 * follow the current policy. Posting composes the registration from the work tables and the
 * screen, hands it over and then opens the next one. The screen must be set before posting or
 * before a settlement rule asks for its host.
 */
#include "SlipDeskData.h"

#include "posting/RegistrationPosting.h"
#include "runtime/store/Database.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementRules.h"
#include "settlement/SettlementWork.h"

using namespace desk::store;

namespace desk::receipts {

// The lambda reads m_linkedPolicy when it is called, so it follows each later change of link.
SlipDeskData::SlipDeskData(QObject *parent)
    : bills::PremiumCollectionData([this] { return QVariant(m_linkedPolicy); }, parent),
      TbAbi(FondoDat, "Abi.DB")
{
    LinkBillsTo(QString());
    connect(&TbPolizzeTmp, &Table::recordChanged, this, &SlipDeskData::LinkBillsToCurrentPolicy);
    connect(&TbPolizzeTmp, &Table::stateChanged, this, &SlipDeskData::LinkBillsToCurrentPolicy);

    TbMovimentiTmp.onNewRecord = [this](Table &t) { StartRegistration(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };

    // The drawer's amounts have a display format only: a box being edited shows the plain number.
    for (const char *amount : {"ContanteLire", "ContanteEuro", "AssegnoLire", "AssegnoEuro"})
        CassettoTmp.setEditFormat(QString::fromLatin1(amount), QString());

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::InstallSettlementRules(
        TbAssegniTmp, TbFinanziarioTmp, TbAbi,
        [this]() -> settlement::SettlementHost & { return *m_screen->Settlement(); });
}

// --- row rules -------------------------------------------------------------------------------

void SlipDeskData::TbPolizzeTmpAfterPost(Table &t)
{
    // Totals are refreshed before the new row is appended, which lets entry go on without a key.
    RefreshBillTotals();
    t.append();
}

void SlipDeskData::LinkBillsTo(const QString &policy)
{
    // The filter test matters on the first call: the linked number is already empty then, but no
    // filter has been set.
    if (policy == m_linkedPolicy && !TbTitoliTmp.filter().isEmpty())
        return;
    m_linkedPolicy = policy;
    TbTitoliTmp.setFilter({fieldEquals(QStringLiteral("Polizza"), policy)});
}

void SlipDeskData::LinkBillsToCurrentPolicy()
{
    // A new row has no stored number yet; an edited row keeps the one it was stored with.
    const bool stored = TbPolizzeTmp.isOpen() && TbPolizzeTmp.state() != Table::State::Insert &&
                        TbPolizzeTmp.recNo() > 0;
    if (!stored) {
        LinkBillsTo(QString());
        return;
    }
    // In edit state neither branch runs: if 123 is being changed to 124, the bills of 123 stay
    // linked.
    if (TbPolizzeTmp.state() == Table::State::Browse)
        LinkBillsTo(TbPolizzeTmp.fieldByName(QStringLiteral("Polizza")).asString());
}

// --- posting ---------------------------------------------------------------------------------

posting::Registration SlipDeskData::ComposeRegistration(double total)
{
    posting::Registration registration = ComposeCollection(total);
    registration.settlement = settlement::ReadSettlement(Settlement);
    registration.euroRate = m_screen->Settlement()->EuroRate();
    return registration;
}

int SlipDeskData::PostRegistration(std::optional<posting::SquaringChoice> squaring,
                                   const QString &compensationDescription, double total)
{
    posting::Registration registration = ComposeRegistration(total);
    registration.squaring = squaring;
    registration.compensationDescription = compensationDescription;
    const posting::PostedRegistration posted = posting::PostRegistration(registration);
    // Reached only when posting has not thrown, so a failed registration is not replaced by a new
    // one here.
    OpenNextRegistration();
    return posted.number;
}

} // namespace desk::receipts
