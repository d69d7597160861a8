#include "UDmQuietanze.h"

#include "bills/PremiumBillPosting.h"
#include "bills/UFrmTitoli.h"
#include "ledger/UFrmTrasferimentoCoge.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/MessageBoxes.h"
#include "settlement/DrawerTable.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementPosting.h"
#include "settlement/SettlementRules.h"

using namespace desk::store;

namespace desk::receipts {

namespace {

void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

} // namespace

TDmQuietanze::TDmQuietanze(QObject *parent)
    : QObject(parent), TbMovimenti(FondoDat, "Movimenti.db"), TbColonne(FondoDat, "Colonne.db"),
      TbTitoli(FondoDat, "Titoli.DB"), TbFinanziario(FondoDat, "Finanziario.db"),
      TbAssegni(FondoDat, "Assegni.db"), TbDsColonne(FondoDat, "DsColonne.DB"),
      TbCausaliMastrino(FondoDat, "CausaliMastrino.DB"), TbAbi(FondoDat, "Abi.DB"),
      TbBanche(FondoDat, "ContiCorrentiBancari.DB"), TbZone(FondoDat, "Zone.db"),
      TbMovimentiTmp(FondoDatLocale, "MovimentiTmp.db"),
      TbPolizzeTmp(FondoDatLocale, "PolizzeTmp.DB"), TbPolizze2Tmp(FondoDatLocale, "PolizzeTmp.DB"),
      TbTitoliTmp(FondoDatLocale, "TitoliTmp.DB"), TbColonneTmp(FondoDatLocale, "ColonneTmp.DB"),
      CassettoTmp(FondoDatLocale, "CassettoTmp.db"),
      TbFinanziarioTmp(FondoDatLocale, "FinanziarioTmp.DB"),
      TbAssegniTmp(FondoDatLocale, "AssegniTmp.DB"),
      m_billRules(TbTitoliTmp, TbDsColonne, [this] { return QVariant(m_linkedPolicy); }),
      QTotalePolizza(
          FondoDatLocale,
          QStringLiteral("Select Sum(Premio) as Tot from TitoliTmp where Polizza = :Polizza")),
      QPerCoge(FondoDat,
               QStringLiteral("Select * from Colonne where Cassa = :Cassa and "
                              "NumeroRegistrazione = :Numero And DataRegistrazione = :Data "
                              "and Colonna = 'AGEN' order by RecId"))
{
    TbDsColonne.setIndexName(QStringLiteral("IdxColonna"));
    LinkBills(QString());
    connect(&TbPolizzeTmp, &Table::recordChanged, this, &TDmQuietanze::LinkBillsToCurrentPolicy);
    connect(&TbPolizzeTmp, &Table::stateChanged, this, &TDmQuietanze::LinkBillsToCurrentPolicy);

    TbMovimentiTmp.onNewRecord = [this](Table &t) { TbMovimentiTmpNewRecord(t); };
    TbPolizzeTmp.beforePost = [this](Table &t) { return TbPolizzeTmpBeforePost(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::InstallSettlementRules(
        TbAssegniTmp, TbFinanziarioTmp, TbAbi,
        [this]() -> settlement::SettlementHost & { return m_screen->Host(); });

    CreateDrawerTable();
}

TDmQuietanze::~TDmQuietanze()
{
    settlement::DropDrawerTableAtEnd(CassettoTmp);
}

void TDmQuietanze::DeleteDrawerFiles()
{
    settlement::DropDrawerTable(CassettoTmp);
}

void TDmQuietanze::CreateDrawerTable()
{
    settlement::RecreateDrawerTable(CassettoTmp);
}

void TDmQuietanze::PrepareWorkTables()
{
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbCausaliMastrino.open();
    TbZone.open();
    TbFinanziarioTmp.emptyTable();
    TbPolizzeTmp.open();
}

QString TDmQuietanze::ReasonDescription(const QString &code)
{
    TbCausaliMastrino.open();
    TbCausaliMastrino.findKey({code});
    return TbCausaliMastrino.fieldByName(QStringLiteral("Descrizione")).asString();
}

void TDmQuietanze::EmptyRegistrationTables()
{
    for (Table *t : {&TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp, &TbPolizzeTmp, &TbTitoliTmp})
        closeAndEmpty(*t);
}

double TDmQuietanze::PolicyPremiumTotal(const QString &policy)
{
    QTotalePolizza.bind(QStringLiteral("Polizza"), policy);
    QTotalePolizza.open();
    const double total = QTotalePolizza.number(QStringLiteral("Tot"));
    QTotalePolizza.close();
    return total;
}

void TDmQuietanze::RefreshBillTotals()
{
    const bills::BillTotals totals = bills::ReadBillTotals();
    RegistrationTotal = totals.total;
    m_screen->ShowBillTotals(QString::number(totals.count),
                             formatNumber(RegistrationTotal, QStringLiteral("#,##0.00")));
}

// --- row rules -------------------------------------------------------------------------------

void TDmQuietanze::TbMovimentiTmpNewRecord(Table &t)
{
    const int cashDesk = m_screen->CashDesk();
    m_screen->ShowRegistration(
        formatNumber(suite::NextRegistrationNumber(cashDesk), QStringLiteral("00000")),
        suite::WorkingDate(cashDesk));
    t.setValue(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt());
    t.setValue(QStringLiteral("DataRegistrazione"), m_screen->DateShown());
    t.setValue(QStringLiteral("Cassa"), cashDesk);
    EmptyRegistrationTables();
    // A new registration owes nothing yet.
    RegistrationTotal = 0.0;
}

bool TDmQuietanze::TbPolizzeTmpBeforePost(Table &t)
{
    QString policy = t.fieldByName(QStringLiteral("Polizza")).asString().trimmed();
    if (policy.isEmpty()) {
        if (m_screen->IsListClosed()) {
            t.cancel();
            return false;
        }
        m_screen->FocusPolicyNumber();
        return false;
    }
    policy = policy.rightJustified(8, QLatin1Char('0'));
    t.setValue(QStringLiteral("Polizza"), policy);
    if (!m_screen->IsModifyingRow()) {
        TbPolizze2Tmp.open();
        const bool duplicate = TbPolizze2Tmp.findKey({policy});
        TbPolizze2Tmp.close();
        if (duplicate) {
            suite::ShowWarning(QStringLiteral("Polizza già inserita in questa registrazione!"));
            m_screen->FocusPolicyNumber();
            return false;
        }
    }
    LinkBills(policy);
    {
        bills::TFrmTitoli window(*this, m_screen->Window());
        window.exec();
    }
    t.setValue(QStringLiteral("Importo"), PolicyPremiumTotal(policy));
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
        LinkLedgerEntries(TbMovimentiTmp.fieldByName(QStringLiteral("Cassa")).asInteger(), number,
                          TbMovimentiTmp.fieldByName(QStringLiteral("DataRegistrazione")).asDate());
    // The work tables are emptied and the next registration laid out in one go.
    Transaction workTables(FondoDatLocale);
    for (Table *t : {&TbColonneTmp, &TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp})
        closeAndEmpty(*t);
    m_screen->ClearDisplay();
    OpenNextRegistration();
    workTables.commit();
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

    TbPolizzeTmp.first();
    bills::WriteCollectionHeader(
        TbMovimenti, header, key, total,
        TbPolizzeTmp.fieldByName(QStringLiteral("Descrizione")).asString());

    TbColonne.open();
    TbTitoli.open();
    bool firstPolicy = true;
    for (TbPolizzeTmp.first(); !TbPolizzeTmp.eof(); TbPolizzeTmp.next()) {
        bills::WritePolicyBills(TbColonne, TbTitoli, TbTitoliTmp,
                                TbPolizzeTmp.fieldByName(QStringLiteral("Descrizione")).asString(),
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
    TbColonne.setValue(QStringLiteral("ColonnaUscita"), m_screen->LastSquaring());
    TbColonne.setValue(QStringLiteral("DescrizioneOperazione"), description);
    TbColonne.setValue(QStringLiteral("Polizza"), QStringLiteral("99999999"));
    TbColonne.setValue(QStringLiteral("Quietanza"), QStringLiteral("9999999999"));
    TbColonne.setValue(QStringLiteral("CausaleMastrino"), key.reason);
    TbColonne.post();
}

// Each agents'-column movement of the posted registration becomes one ledger entry, made after
// the registration is safe.
void TDmQuietanze::LinkLedgerEntries(int cassa, int number, const QDate &date)
{
    struct Movement
    {
        double in;
        double out;
        QString agent;
    };
    const QString agent = TbMovimentiTmp.fieldByName(QStringLiteral("Agente")).asString();
    QList<Movement> movements;
    QPerCoge.bind(QStringLiteral("Cassa"), cassa);
    QPerCoge.bind(QStringLiteral("Numero"), number);
    QPerCoge.bind(QStringLiteral("Data"), date);
    QPerCoge.open();
    for (bool row = QPerCoge.value(QStringLiteral("Colonna")).isValid(); row;
         row = QPerCoge.next()) {
        const double in = QPerCoge.number(QStringLiteral("ColonnaEntrata"));
        const double out = QPerCoge.number(QStringLiteral("ColonnaUscita"));
        if (QPerCoge.text(QStringLiteral("Colonna")) != bills::AgentsColumn ||
            (in == 0.0 && out == 0.0))
            continue;
        const bool compensation = QPerCoge.text(QStringLiteral("DescrizioneOperazione"))
                                      .contains(QLatin1String("(Acc/Add)"));
        movements.append({in, out, compensation ? QString() : agent});
    }
    QPerCoge.close();
    for (const Movement &m : std::as_const(movements)) {
        LinkAgent = m.agent;
        ledger::LinkLedgerEntry(cassa, number, date, m.in, m.out, LinkAgent);
    }
}

void TDmQuietanze::OpenNextRegistration()
{
    TbMovimentiTmp.close();
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbMovimentiTmp.append();
}

} // namespace desk::receipts
