#include "StubDeskData.h"

#include "posting/PostingRules.h"

using namespace desk::store;

namespace desk::stubdesk {

StubDeskData::StubDeskData(QObject *parent)
    : premiums::PremiumCollectionData([this] { return policiesWork.value(QStringLiteral("Polizza")); },
                                   parent)
{
    bankAccounts.setIndexName(QStringLiteral("IdxABICAB"));
    billsWork.setIndexName(QStringLiteral("IdxPolizza"));
    billsWork.setMasterLink(&policiesWork, QStringLiteral("Polizza"), QStringLiteral("Polizza"));

    headerWork.onNewRecord = [this](Table &t) { StartRegistration(t); };
    policiesWork.afterPost = [this](Table &t) { onPolicyAfterPost(t); };
}

void StubDeskData::ReloadPolicyBills()
{
    // The link follows the policy row's buffer, also while a new policy is being stored.
    billsWork.close();
    billsWork.open();
}

void StubDeskData::DeletePolicy()
{
    policiesWork.open();
    ReloadPolicyBills();
    while (billsWork.recordCount() > 0) {
        billsWork.first();
        billsWork.remove();
    }
    if (policiesWork.isEditing() || !policiesWork.isEmpty())
        policiesWork.remove(); // a row not yet stored is dropped
    RefreshBillTotals();
    policiesWork.append();
}

std::optional<QString> StubDeskData::PostalAccountNumber()
{
    bankAccounts.open();
    std::optional<QString> number;
    if (bankAccounts.findKey({posting::PostalAbi, posting::PostalCab}))
        number = bankAccounts.fieldByName(QStringLiteral("NumeroCC")).asString();
    bankAccounts.close();
    return number;
}

void StubDeskData::ReadSettlement(posting::Registration &registration)
{
    // Nothing else settles it: its squaring before the transfer is the amount owed, to the cent.
    if (const std::optional<QString> account = PostalAccountNumber())
        registration.settlement.transfers = {
            posting::PostalTransfer(*account, posting::Squaring(registration))};
}

// --- row rules -------------------------------------------------------------------------------

// A registration of this program holds one policy: no next row follows.
void StubDeskData::onPolicyAfterPost(Table &)
{
    RefreshBillTotals();
}

} // namespace desk::stubdesk
