#include "UDmQuietanze.h"

#include "bills/PremiumBillPosting.h"
#include "bills/UFrmTitoli.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementPosting.h"
#include "settlement/SettlementRules.h"

#include <QScopeGuard>

using namespace desk::store;

namespace desk::receipts {

TDmQuietanze::TDmQuietanze(QObject *parent)
    : bills::PremiumCollectionData([this] { return QVariant(m_linkedPolicy); }, parent),
      TbAssegni(FondoDat, "Assegni.db"), TbAbi(FondoDat, "Abi.DB")
{
    LinkBills(QString());
    connect(&TbPolizzeTmp, &Table::recordChanged, this, &TDmQuietanze::LinkBillsToCurrentPolicy);
    connect(&TbPolizzeTmp, &Table::stateChanged, this, &TDmQuietanze::LinkBillsToCurrentPolicy);

    TbMovimentiTmp.onNewRecord = [this](Table &t) { StartRegistration(t); };
    TbPolizzeTmp.beforePost = [this](Table &t) { return TbPolizzeTmpBeforePost(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };

    // The drawer's amounts have a display format only: a box being edited shows the plain number.
    for (const char *amount : {"ContanteLire", "ContanteEuro", "AssegnoLire", "AssegnoEuro"})
        CassettoTmp.setEditFormat(QString::fromLatin1(amount), QString());

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::InstallSettlementRules(
        TbAssegniTmp, TbFinanziarioTmp, TbAbi,
        [this]() -> settlement::SettlementHost & { return m_receiptScreen->Host(); });
}

// --- row rules -------------------------------------------------------------------------------

bool TDmQuietanze::TbPolizzeTmpBeforePost(Table &t)
{
    const std::optional<QString> policy = PolicyToStore(t, t.fieldByName(QStringLiteral("Polizza")).asString());
    if (!policy)
        return false;
    LinkBills(*policy);
    {
        bills::TFrmTitoli window(*this, m_screen->Window());
        window.exec();
    }
    t.setValue(QStringLiteral("Importo"), PolicyBillSums(*policy).total);
    return TbTitoliTmp.recordCount() > 0;
}

void TDmQuietanze::TbPolizzeTmpAfterPost(Table &t)
{
    RefreshBillTotals();
    t.append();
}

void TDmQuietanze::LinkBills(const QString &policy)
{
    if (policy == m_linkedPolicy && !TbTitoliTmp.filter().isEmpty())
        return;
    m_linkedPolicy = policy;
    TbTitoliTmp.setFilter({fieldEquals(QStringLiteral("Polizza"), policy)});
}

void TDmQuietanze::LinkBillsToCurrentPolicy()
{
    // A new row has no stored number yet; an edited row keeps the one it was stored with.
    const bool stored = TbPolizzeTmp.isOpen() && TbPolizzeTmp.state() != Table::State::Insert &&
                        TbPolizzeTmp.recNo() > 0;
    if (!stored) {
        LinkBills(QString());
        return;
    }
    if (TbPolizzeTmp.state() == Table::State::Browse)
        LinkBills(TbPolizzeTmp.fieldByName(QStringLiteral("Polizza")).asString());
}

// --- posting ---------------------------------------------------------------------------------

int TDmQuietanze::PostRegistration(int choice, const QString &description, double total)
{
    const QString shown = m_screen->NumberText();
    const int number = WriteRegistration(choice, description, total);
    m_screen->ShowPostingNotice(suite::PostedNumberNotice(shown, number));
    if (m_screen->AccountingLinkOn() && number != 0)
        LinkLedgerEntries(number);
    OpenNextRegistration([this] { m_receiptScreen->ClearDisplay(); });
    return number;
}

// The whole registration is one transaction: the number is taken under the lock of the agency
// record, so two workstations never post the same one, and a failure leaves nothing behind.
int TDmQuietanze::WriteRegistration(int choice, const QString &description, double total)
{
    Table &header = TbMovimentiTmp;
    header.open();
    header.post();
    // A policy row or a bill still being typed is no part of the registration.
    for (Table *t : {&TbPolizzeTmp, &TbTitoliTmp}) {
        t->open();
        t->cancel();
    }
    for (Table *t : {&CassettoTmp, &TbFinanziarioTmp, &TbAssegniTmp}) {
        t->open();
        t->first(); // saves a changed pending row, drops an untouched one
    }
    // A posting that failed left its rows pending in these cursors: they start clean.
    for (Table *t : {&TbMovimenti, &TbColonne, &TbTitoli, &TbFinanziario, &TbAssegni})
        t->close();

    Transaction transaction(FondoDat);
    const int cashDesk = m_screen->CashDesk();
    const int number = suite::NumberRegistration(cashDesk);
    const suite::RegistrationKey key{
        header.fieldByName(QStringLiteral("Cassa")).asInteger(), number,
        header.fieldByName(QStringLiteral("DataRegistrazione")).asDate(),
        header.fieldByName(QStringLiteral("CausaleMastrino")).asString()};

    const QVector<Table::Row> policies = TbPolizzeTmp.rows();
    const auto payer = [this](const Table::Row &policy) {
        return TbPolizzeTmp.valueIn(policy, QStringLiteral("Descrizione")).toString();
    };
    bills::WriteCollectionHeader(TbMovimenti, header, key, total,
                                 policies.isEmpty() ? QString() : payer(policies.first()));

    TbColonne.open();
    TbTitoli.open();
    // The bills follow each policy in turn, and the policy row shown again afterwards.
    const auto relink = qScopeGuard([this] { LinkBillsToCurrentPolicy(); });
    bool firstPolicy = true;
    for (const Table::Row &policy : policies) {
        LinkBills(TbPolizzeTmp.valueIn(policy, QStringLiteral("Polizza")).toString());
        bills::WritePolicyBills(TbColonne, TbTitoli, TbTitoliTmp, payer(policy),
                                m_screen->CollectionDate(), key);
        if (firstPolicy && choice == 2)
            AppendCompensationRow(key, description);
        firstPolicy = false;
    }
    TbColonne.close();
    TbTitoli.close();

    settlement::AppendSettlementRows(
        key, {CassettoTmp, TbFinanziarioTmp, TbAssegniTmp, TbFinanziario, TbAssegni});

    transaction.commit();
    return number;
}

void TDmQuietanze::AppendCompensationRow(const suite::RegistrationKey &key,
                                         const QString &description)
{
    TbColonne.append();
    suite::SetRegistrationKey(TbColonne, key);
    TbColonne.setValue(QStringLiteral("Colonna"), bills::AgentsColumn);
    TbColonne.setValue(QStringLiteral("ColonnaEntrata"), 0.0);
    TbColonne.setValue(QStringLiteral("ColonnaUscita"), m_receiptScreen->LastSquaring());
    TbColonne.setValue(QStringLiteral("DescrizioneOperazione"), description);
    TbColonne.setValue(QStringLiteral("Polizza"), QStringLiteral("99999999"));
    TbColonne.setValue(QStringLiteral("Quietanza"), QStringLiteral("9999999999"));
    TbColonne.setValue(QStringLiteral("CausaleMastrino"), key.reason);
    TbColonne.post();
}

} // namespace desk::receipts
