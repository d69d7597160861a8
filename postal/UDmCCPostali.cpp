#include "UDmCCPostali.h"

#include "bills/PremiumBillPosting.h"
#include "bills/UFrmTitoli.h"
#include "ledger/UFrmTrasferimentoCoge.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/MessageBoxes.h"
#include "settlement/DrawerTable.h"
#include "settlement/SettlementPosting.h"

using namespace desk::store;

namespace desk::postal {

namespace {

const QString PostalAbi = QStringLiteral("0001");
const QString PostalCab = QStringLiteral("00001");

void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

} // namespace

TDmCCPostali::TDmCCPostali(QObject *parent)
    : QObject(parent), TbMovimenti(FondoDat, "Movimenti.db"), TbColonne(FondoDat, "Colonne.db"),
      TbTitoli(FondoDat, "Titoli.DB"), TbFinanziario(FondoDat, "Finanziario.db"),
      TbDsColonne(FondoDat, "DsColonne.DB"), TbCausaliMastrino(FondoDat, "CausaliMastrino.DB"),
      TbBanche(FondoDat, "ContiCorrentiBancari.DB"), TbZone(FondoDat, "Zone.db"),
      TbMovimentiTmp(FondoDatLocale, "MovimentiTmp.db"),
      TbPolizzeTmp(FondoDatLocale, "PolizzeTmp.DB"), TbPolizze2Tmp(FondoDatLocale, "PolizzeTmp.DB"),
      TbTitoliTmp(FondoDatLocale, "TitoliTmp.DB"), TbColonneTmp(FondoDatLocale, "ColonneTmp.DB"),
      CassettoTmp(FondoDatLocale, "CassettoTmp.db"),
      TbFinanziarioTmp(FondoDatLocale, "FinanziarioTmp.DB"),
      TbAssegniTmp(FondoDatLocale, "AssegniTmp.DB"),
      m_billRules(TbTitoliTmp, TbDsColonne,
                  [this] { return TbPolizzeTmp.value(QStringLiteral("Polizza")); }),
      QTotalePolizza(
          FondoDatLocale,
          QStringLiteral("Select Sum(Premio) as Tot From TitoliTmp Where Polizza = :Polizza")),
      QPostPolizza(FondoDatLocale, QString()), QPerCoge(FondoDat, "Colonne.db")
{
    TbDsColonne.setIndexName(QStringLiteral("IdxColonna"));
    TbBanche.setIndexName(QStringLiteral("IdxABICAB"));
    TbTitoliTmp.setIndexName(QStringLiteral("IdxPolizza"));
    TbTitoliTmp.setMasterLink(&TbPolizzeTmp, QStringLiteral("Polizza"), QStringLiteral("Polizza"));

    TbMovimentiTmp.onNewRecord = [this](Table &t) { TbMovimentiTmpNewRecord(t); };
    TbPolizzeTmp.beforePost = [this](Table &t) { return TbPolizzeTmpBeforePost(t); };
    TbPolizzeTmp.afterPost = [this](Table &t) { TbPolizzeTmpAfterPost(t); };
    TbFinanziarioTmp.onNewRecord = [this](Table &t) { TbFinanziarioTmpNewRecord(t); };

    CreateDrawerTable(); // DmQuietanzeCreate
}

TDmCCPostali::~TDmCCPostali()
{
    settlement::DropDrawerTableAtEnd(CassettoTmp);
}

void TDmCCPostali::DeleteDrawerFiles()
{
    settlement::DropDrawerTable(CassettoTmp);
}

void TDmCCPostali::CreateDrawerTable()
{
    settlement::RecreateDrawerTable(CassettoTmp);
}

void TDmCCPostali::PrepareWorkTables()
{
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbCausaliMastrino.open();
    TbZone.open();
    TbFinanziarioTmp.emptyTable();
    TbPolizzeTmp.open();
}

QString TDmCCPostali::ReasonDescription(const QString &code)
{
    TbCausaliMastrino.open();
    TbCausaliMastrino.findKey({code});
    return TbCausaliMastrino.fieldByName(QStringLiteral("Descrizione")).asString();
}

void TDmCCPostali::EmptyRegistrationTables()
{
    for (Table *t : {&TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp, &TbPolizzeTmp, &TbTitoliTmp})
        closeAndEmpty(*t);
}

double TDmCCPostali::PolicyPremiumTotal(const QString &policy)
{
    QTotalePolizza.bind(QStringLiteral(":Polizza"), policy);
    QTotalePolizza.open();
    const double total = QTotalePolizza.number(QStringLiteral("Tot"));
    QTotalePolizza.close();
    return total;
}

int TDmCCPostali::PolicyBillCount(const QString &policy)
{
    QPostPolizza.setSql(
        QStringLiteral("Select Count(*) as Quanti From TitoliTmp Where Polizza = :Polizza"));
    QPostPolizza.bind(QStringLiteral(":Polizza"), policy);
    QPostPolizza.open();
    const int count = QPostPolizza.integer(QStringLiteral("Quanti"));
    QPostPolizza.close();
    return count;
}

void TDmCCPostali::RefreshBillTotals()
{
    const bills::BillTotals totals = bills::ReadBillTotals();
    RegistrationTotal = totals.total;
    m_screen->ShowBillTotals(QString::number(totals.count),
                             formatNumber(RegistrationTotal, QStringLiteral("#,##0.00")));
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

void TDmCCPostali::TbMovimentiTmpNewRecord(Table &t)
{
    const int cashDesk = m_screen->CashDesk();
    m_screen->ShowRegistration(
        formatNumber(suite::NextRegistrationNumber(cashDesk), QStringLiteral("00000")),
        suite::WorkingDate(cashDesk));
    t.setValue(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt());
    t.setValue(QStringLiteral("DataRegistrazione"), m_screen->DateShown());
    t.setValue(QStringLiteral("Cassa"), cashDesk);
    // A new registration owes nothing yet, whatever the last one was.
    RegistrationTotal = 0.0;
    EmptyRegistrationTables();
}

bool TDmCCPostali::TbPolizzeTmpBeforePost(Table &t)
{
    if (m_screen->PolicyNumberText().trimmed().isEmpty()) {
        if (m_screen->ListIsClosed())
            t.cancel();
        else
            m_screen->FocusPolicyNumber();
        return false;
    }
    const QString policy = t.fieldByName(QStringLiteral("Polizza"))
                               .asString()
                               .trimmed()
                               .rightJustified(8, QLatin1Char('0'));
    t.setValue(QStringLiteral("Polizza"), policy);
    if (!m_screen->RowBeingModified()) {
        TbPolizze2Tmp.open();
        const bool duplicate = TbPolizze2Tmp.findKey({policy});
        TbPolizze2Tmp.close();
        if (duplicate) {
            suite::ShowWarning(QStringLiteral("Polizza già inserita in questa registrazione!"));
            m_screen->FocusPolicyNumber();
            return false;
        }
    }
    ShowBillWindow();
    t.setValue(QStringLiteral("Importo"), PolicyPremiumTotal(policy));
    return PolicyBillCount(policy) > 0;
}

// A registration of this program holds one policy: no next row follows.
void TDmCCPostali::TbPolizzeTmpAfterPost(Table &)
{
    RefreshBillTotals();
}

void TDmCCPostali::TbFinanziarioTmpNewRecord(Table &t)
{
    const QDate today = QDate::currentDate();
    t.setValue(QStringLiteral("ContanteEuro"), m_screen->ComputeSquaring());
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
    // The work tables are emptied and the next registration laid out in one go.
    Transaction workTables(FondoDatLocale);
    for (Table *t : {&TbColonneTmp, &TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp})
        closeAndEmpty(*t);
    OpenNextRegistration();
    workTables.commit();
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

// Each agents'-column movement becomes one ledger entry, made after the registration is safe.
void TDmCCPostali::LinkLedgerEntries(int number)
{
    const int cassa = TbMovimentiTmp.fieldByName(QStringLiteral("Cassa")).asInteger();
    const QDate date = TbMovimentiTmp.fieldByName(QStringLiteral("DataRegistrazione")).asDate();
    const QString agent = TbMovimentiTmp.fieldByName(QStringLiteral("Agente")).asString();
    struct Movement
    {
        double in;
        double out;
        QString agent;
    };
    QList<Movement> movements;
    QPerCoge.setFilter({fieldEquals(QStringLiteral("Cassa"), cassa),
                        fieldEquals(QStringLiteral("NumeroRegistrazione"), number),
                        fieldEquals(QStringLiteral("DataRegistrazione"), date),
                        fieldEquals(QStringLiteral("Colonna"), QStringLiteral("AGEN"))});
    QPerCoge.open();
    for (QPerCoge.first(); !QPerCoge.eof(); QPerCoge.next()) {
        const double in = QPerCoge.fieldByName(QStringLiteral("ColonnaEntrata")).asFloat();
        const double out = QPerCoge.fieldByName(QStringLiteral("ColonnaUscita")).asFloat();
        if (in == 0.0 && out == 0.0)
            continue;
        const bool compensation = QPerCoge.fieldByName(QStringLiteral("DescrizioneOperazione"))
                                      .asString()
                                      .contains(QLatin1String("(Acc/Add)"));
        movements.append({in, out, compensation ? QString() : agent});
    }
    QPerCoge.close();
    // The query is closed before the first screen opens: each entry is its own unit.
    for (const Movement &m : std::as_const(movements)) {
        LinkAgent = m.agent;
        ledger::LinkLedgerEntry(cassa, number, date, m.in, m.out, LinkAgent);
    }
}

void TDmCCPostali::OpenNextRegistration()
{
    TbMovimentiTmp.close();
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbMovimentiTmp.append();
}

} // namespace desk::postal
