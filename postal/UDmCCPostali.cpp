#include "UDmCCPostali.h"

#include "bills/PremiumBillPosting.h"
#include "bills/UFrmTitoli.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "settlement/SettlementPosting.h"

using namespace desk::store;

namespace desk::postal {

namespace {

const QString PostalAbi = QStringLiteral("0001");
const QString PostalCab = QStringLiteral("00001");

} // namespace

TDmCCPostali::TDmCCPostali(QObject *parent)
    : bills::PremiumCollectionData([this] { return TbPolizzeTmp.value(QStringLiteral("Polizza")); },
                                   parent)
{
    TbBanche.setIndexName(QStringLiteral("IdxABICAB"));
    TbTitoliTmp.setIndexName(QStringLiteral("IdxPolizza"));
    TbTitoliTmp.setMasterLink(&TbPolizzeTmp, QStringLiteral("Polizza"), QStringLiteral("Polizza"));

    TbMovimentiTmp.onNewRecord = [this](Table &t) { StartRegistration(t); };
    TbPolizzeTmp.beforePost = [this](Table &t) { return TbPolizzeTmpBeforePost(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };
    TbFinanziarioTmp.onNewRecord = [this](Table &t) { TbFinanziarioTmpNewRecord(t); };
}

void TDmCCPostali::ReloadPolicyBills()
{
    // The link follows the policy row's buffer, also while a new policy is being stored.
    TbTitoliTmp.close();
    TbTitoliTmp.open();
}

void TDmCCPostali::DeleteCurrentPolicy()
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

std::optional<QString> TDmCCPostali::PostalAccountNumber()
{
    TbBanche.open();
    std::optional<QString> number;
    if (TbBanche.findKey({PostalAbi, PostalCab}))
        number = TbBanche.fieldByName(QStringLiteral("NumeroCC")).asString();
    TbBanche.close();
    return number;
}

// --- row rules -------------------------------------------------------------------------------

bool TDmCCPostali::TbPolizzeTmpBeforePost(Table &t)
{
    const std::optional<QString> policy = PolicyToStore(t, m_postalScreen->PolicyNumberText());
    if (!policy)
        return false;
    ShowBillWindow();
    const PolicyBills bills = PolicyBillSums(*policy);
    t.setValue(QStringLiteral("Importo"), bills.total);
    return bills.count > 0;
}

// A registration of this program holds one policy: no next row follows.
void TDmCCPostali::TbPolizzeTmpAfterPost(Table &)
{
    RefreshBillTotals();
}

void TDmCCPostali::TbFinanziarioTmpNewRecord(Table &t)
{
    const QDate today = QDate::currentDate();
    t.setValue(QStringLiteral("ContanteEuro"), m_postalScreen->ComputeSquaring());
    t.setValue(QStringLiteral("DataValuta"), today);
    t.setValue(QStringLiteral("DataEC"), today);
}

// The premium-bill window, on the bills of the policy row being stored.
void TDmCCPostali::ShowBillWindow()
{
    ReloadPolicyBills();
    bills::TFrmTitoli window(*this, m_screen->Window());
    window.exec();
}

// --- posting ---------------------------------------------------------------------------------

int TDmCCPostali::PostRegistration(double total)
{
    const QString shown = m_screen->NumberText();
    const int number = WriteRegistration(total);
    m_screen->ShowPostingNotice(suite::PostedNumberNotice(shown, number));
    if (m_screen->AccountingLinkOn())
        LinkLedgerEntries(number);
    OpenNextRegistration();
    return number;
}

// The whole registration is one transaction: the number is taken under the lock of the agency
// record, so two workstations never post the same one, and a failure leaves nothing behind.
int TDmCCPostali::WriteRegistration(double total)
{
    Table &header = TbMovimentiTmp;
    header.open();
    header.post();
    TbPolizzeTmp.open();
    TbPolizzeTmp.cancel(); // the stored policy is what is posted
    TbPolizzeTmp.first();
    TbFinanziarioTmp.open();
    TbFinanziarioTmp.first();

    // A posting that failed left its rows pending in these cursors: they start clean.
    for (Table *t : {&TbMovimenti, &TbColonne, &TbTitoli, &TbFinanziario})
        t->close();

    Transaction transaction(FondoDat);
    const int number = suite::NumberRegistration(m_screen->CashDesk());
    const suite::RegistrationKey key{
        header.fieldByName(QStringLiteral("Cassa")).asInteger(), number,
        header.fieldByName(QStringLiteral("DataRegistrazione")).asDate(),
        header.fieldByName(QStringLiteral("CausaleMastrino")).asString()};

    bills::WriteCollectionHeader(
        TbMovimenti, header, key, total,
        TbPolizzeTmp.fieldByName(QStringLiteral("Descrizione")).asString());

    TbColonne.open();
    TbTitoli.open();
    const QDate collectionDate = m_screen->CollectionDate();
    for (TbPolizzeTmp.first(); !TbPolizzeTmp.eof(); TbPolizzeTmp.next()) {
        ReloadPolicyBills();
        bills::WritePolicyBills(TbColonne, TbTitoli, TbTitoliTmp,
                                TbPolizzeTmp.fieldByName(QStringLiteral("Descrizione")).asString(),
                                collectionDate, key);
    }
    TbColonne.close();
    TbTitoli.close();

    TbFinanziario.open();
    settlement::AppendTransferRows(key, TbFinanziarioTmp, TbFinanziario);
    TbFinanziario.close();

    transaction.commit();
    return number;
}

} // namespace desk::postal
