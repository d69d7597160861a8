#include "StubDeskData.h"

#include "posting/PostingRules.h"

using namespace desk::store;

namespace desk::stubdesk {

StubDeskData::StubDeskData(QObject *parent)
    : premiums::PremiumCollectionData(
          [this] { return policiesWork.value(QStringLiteral("Polizza")); }, parent)
{
    bankAccounts.setIndexName(QStringLiteral("IdxABICAB"));
    billsWork.setIndexName(QStringLiteral("IdxPolizza"));
    billsWork.setMasterLink(&policiesWork, QStringLiteral("Polizza"), QStringLiteral("Polizza"));

    headerWork.onNewRecord = [this](Table &t) { startRegistration(t); };
    policiesWork.afterPost = [this](Table &t) { onPolicyAfterPost(t); };
}

void StubDeskData::reloadPolicyBills()
{
    // The link follows the policy row's buffer, also while a new policy is being stored.
    billsWork.close();
    billsWork.open();
}

void StubDeskData::deletePolicy()
{
    policiesWork.open();
    reloadPolicyBills();
    while (billsWork.recordCount() > 0) {
        billsWork.first();
        billsWork.remove();
    }
    if (policiesWork.isEditing() || !policiesWork.isEmpty())
        policiesWork.remove(); // a row not yet stored is dropped
    refreshBillTotals();
    policiesWork.append();
}

std::optional<QString> StubDeskData::postalAccountNumber()
{
    bankAccounts.open();
    std::optional<QString> number;
    if (bankAccounts.findKey({posting::PostalAbi, posting::PostalCab}))
        number = bankAccounts.fieldByName(QStringLiteral("NumeroCC")).asString();
    bankAccounts.close();
    return number;
}

void StubDeskData::readSettlement(posting::Registration &registration)
{
    // Nothing else settles it: its squaring before the transfer is the amount owed, to the cent.
    if (const std::optional<QString> account = postalAccountNumber())
        registration.settlement.transfers = {
            posting::postalTransfer(*account, posting::squaringOf(registration))};
}

// --- row rules -------------------------------------------------------------------------------

// A registration of this program holds one policy: no next row follows.
void StubDeskData::onPolicyAfterPost(Table &)
{
    refreshBillTotals();
}

} // namespace desk::stubdesk
