#include "StubDeskData.h"

#include "posting/PostingRules.h"

using namespace desk::store;

namespace desk::postal {

StubDeskData::StubDeskData(QObject *parent)
    : bills::PremiumCollectionData([this] { return TbPolizzeTmp.value(QStringLiteral("Polizza")); },
                                   parent)
{
    TbBanche.setIndexName(QStringLiteral("IdxABICAB"));
    TbTitoliTmp.setIndexName(QStringLiteral("IdxPolizza"));
    TbTitoliTmp.setMasterLink(&TbPolizzeTmp, QStringLiteral("Polizza"), QStringLiteral("Polizza"));

    TbMovimentiTmp.onNewRecord = [this](Table &t) { StartRegistration(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };
}

void StubDeskData::ReloadPolicyBills()
{
    // The link follows the policy row's buffer, also while a new policy is being stored.
    TbTitoliTmp.close();
    TbTitoliTmp.open();
}

void StubDeskData::DeleteCurrentPolicy()
{
    TbPolizzeTmp.open();
    ReloadPolicyBills();
    while (TbTitoliTmp.recordCount() > 0) {
        TbTitoliTmp.first();
        TbTitoliTmp.remove();
    }
    if (TbPolizzeTmp.isEditing() || !TbPolizzeTmp.isEmpty())
        TbPolizzeTmp.remove(); // a row not yet stored is dropped
    RefreshBillTotals();
}

std::optional<QString> StubDeskData::PostalAccountNumber()
{
    TbBanche.open();
    std::optional<QString> number;
    if (TbBanche.findKey({posting::PostalAbi, posting::PostalCab}))
        number = TbBanche.fieldByName(QStringLiteral("NumeroCC")).asString();
    TbBanche.close();
    return number;
}

// --- row rules -------------------------------------------------------------------------------

// A registration of this program holds one policy: no next row follows.
void StubDeskData::TbPolizzeTmpAfterPost(Table &)
{
    RefreshBillTotals();
}

} // namespace desk::postal
