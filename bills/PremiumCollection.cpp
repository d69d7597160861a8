/*
 * Holds the tables and queries of a premium collection and the steps that act on them without
 * drawing anything; what must be shown or read back goes through m_screen. StartRegistration
 * numbers the header and clears the work tables, PolicyToStore checks each policy row before it is
 * stored, and RefreshBillTotals keeps RegistrationTotal in step with the bills. LinkLedgerEntries
 * works on the Colonne rows once they are in the books, and OpenNextRegistration clears the way
 * for the next round.
 */
#include "PremiumCollection.h"

#include "ledger/UFrmTrasferimentoCoge.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "settlement/DrawerTable.h"

using namespace desk::store;

namespace desk::bills {

namespace {

// The table is left closed, so whoever needs it next must open it again.
void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

} // namespace

// FondoDat holds the books and FondoDatLocale the work tables. PolizzeTmp.DB has two Table objects
// on purpose: the second looks for duplicates while the first stays on the row being edited. The
// drawer table is created here and dropped in the destructor.
PremiumCollectionData::PremiumCollectionData(std::function<QVariant()> policy, QObject *parent)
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
      m_billRules(TbTitoliTmp, TbDsColonne, std::move(policy)),
      QPolizzaTmp(FondoDatLocale,
                  QStringLiteral("Select Count(*) as Quanti, Sum(Premio) as Tot from TitoliTmp "
                                 "where Polizza = :Polizza")),
      QPerCoge(FondoDat,
               QStringLiteral("Select ColonnaEntrata, ColonnaUscita, DescrizioneOperazione "
                              "from Colonne where Cassa = :Cassa and "
                              "NumeroRegistrazione = :Numero and DataRegistrazione = :Data "
                              "and Colonna = 'AGEN' order by RecId"))
{
    TbDsColonne.setIndexName(QStringLiteral("IdxColonna"));
    CreateDrawerTable();
}

PremiumCollectionData::~PremiumCollectionData()
{
    settlement::DropDrawerTableAtEnd(CassettoTmp);
}

void PremiumCollectionData::DeleteDrawerFiles()
{
    settlement::DropDrawerTable(CassettoTmp);
}

void PremiumCollectionData::CreateDrawerTable()
{
    settlement::RecreateDrawerTable(CassettoTmp);
}

// The header table starts without a row; the policies are opened as they are, not emptied.
void PremiumCollectionData::PrepareWorkTables()
{
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbCausaliMastrino.open();
    TbZone.open();
    TbFinanziarioTmp.emptyTable();
    TbPolizzeTmp.open();
}

QString PremiumCollectionData::ReasonDescription(const QString &code)
{
    TbCausaliMastrino.open();
    TbCausaliMastrino.findKey({code});
    return TbCausaliMastrino.fieldByName(QStringLiteral("Descrizione")).asString();
}

// The header in TbMovimentiTmp is left alone, because StartRegistration calls this just after
// filling it. A caller who wants the header gone too must empty it separately.
void PremiumCollectionData::EmptyRegistrationTables()
{
    EmptySettlementTables();
    for (Table *t : {&TbPolizzeTmp, &TbTitoliTmp})
        closeAndEmpty(*t);
}

void PremiumCollectionData::EmptySettlementTables()
{
    for (Table *t : {&TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp})
        closeAndEmpty(*t);
}

// Count and sum are copied out before the query closes, since its row cannot be read afterwards.
PremiumCollectionData::PolicyBills PremiumCollectionData::PolicyBillSums(const QString &policy)
{
    QPolizzaTmp.bind(QStringLiteral("Polizza"), policy);
    QPolizzaTmp.open();
    const PolicyBills bills{QPolizzaTmp.integer(QStringLiteral("Quanti")),
                            QPolizzaTmp.number(QStringLiteral("Tot"))};
    QPolizzaTmp.close();
    return bills;
}

void PremiumCollectionData::RefreshBillTotals()
{
    const BillTotals totals = ReadBillTotals();
    RegistrationTotal = totals.total;
    m_screen->ShowBillTotals(QString::number(totals.count),
                             formatNumber(RegistrationTotal, QStringLiteral("#,##0.00")));
}

// Needs the header row in edit or append, as it sets fields on it without opening or posting the
// table.
void PremiumCollectionData::StartRegistration(Table &header)
{
    const int cashDesk = m_screen->CashDesk();
    m_screen->ShowRegistration(
        formatNumber(suite::NextRegistrationNumber(cashDesk), QStringLiteral("00000")),
        suite::WorkingDate(cashDesk));
    // The number is read back from the screen, so the header holds what the operator sees: 42 is
    // shown as 00042 and toInt gives 42 again.
    header.setValue(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt());
    header.setValue(QStringLiteral("DataRegistrazione"), m_screen->DateShown());
    header.setValue(QStringLiteral("Cassa"), cashDesk);
    EmptyRegistrationTables();
    // A new registration owes nothing yet, whatever the last one was.
    RegistrationTotal = 0.0;
}

// Gives the policy number ready to be stored, or nothing when the row must not be stored now. An
// empty number cancels the row if the list is already closed, otherwise the focus goes back to the
// number.
std::optional<QString> PremiumCollectionData::PolicyToStore(Table &policies,
                                                            const QString &typed)
{
    if (typed.trimmed().isEmpty()) {
        if (m_screen->IsListClosed())
            policies.cancel();
        else
            m_screen->FocusPolicyNumber();
        return std::nullopt;
    }
    // Numbers are padded to eight characters, so 12345 becomes 00012345; a longer one is kept
    // whole. The padding comes before the duplicate search, or 12345 would not match the stored
    // 00012345.
    const QString policy = policies.fieldByName(QStringLiteral("Polizza"))
                               .asString()
                               .trimmed()
                               .rightJustified(8, QLatin1Char('0'));
    policies.setValue(QStringLiteral("Polizza"), policy);
    // A row being modified is already in the table and would be found as its own duplicate.
    if (!m_screen->IsModifyingRow()) {
        TbPolizze2Tmp.open();
        const bool duplicate = TbPolizze2Tmp.findKey({policy});
        TbPolizze2Tmp.close();
        if (duplicate) {
            suite::ShowWarning(QStringLiteral("Polizza già inserita in questa registrazione!"));
            m_screen->FocusPolicyNumber();
            return std::nullopt;
        }
    }
    return policy;
}

// Works in two passes: the agents' column rows of the registration are first gathered in memory,
// then each one is handed to the ledger screen.
void PremiumCollectionData::LinkLedgerEntries(int number)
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
    QPerCoge.bind(QStringLiteral("Cassa"), cassa);
    QPerCoge.bind(QStringLiteral("Numero"), number);
    QPerCoge.bind(QStringLiteral("Data"), date);
    QPerCoge.open();
    for (bool row = QPerCoge.onRow(); row; row = QPerCoge.next()) {
        const double in = QPerCoge.number(QStringLiteral("ColonnaEntrata"));
        const double out = QPerCoge.number(QStringLiteral("ColonnaUscita"));
        // A row that moves no money has nothing to link.
        if (in == 0.0 && out == 0.0)
            continue;
        // Compensation rows are known by this mark in their description and go to the ledger
        // without an agent.
        const bool compensation = QPerCoge.text(QStringLiteral("DescrizioneOperazione"))
                                      .contains(QLatin1String("(Acc/Add)"));
        movements.append({in, out, compensation ? QString() : agent});
    }
    // The query is closed before the first screen opens: each entry is its own unit.
    QPerCoge.close();
    for (const Movement &m : std::as_const(movements)) {
        // Set again for each movement, so that the agent of one entry does not carry over to the
        // next.
        LinkAgent = m.agent;
        ledger::LinkLedgerEntry(cassa, number, date, m.in, m.out, LinkAgent);
    }
}

// The work tables are renewed inside one transaction, and commit is reached only if no step
// throws. beforeLayout may be empty; when given, it runs while the old header is still there to be
// read, but after the columns and the settlement tables have been cleared.
void PremiumCollectionData::OpenNextRegistration(const std::function<void()> &beforeLayout)
{
    Transaction workTables(FondoDatLocale);
    closeAndEmpty(TbColonneTmp);
    EmptySettlementTables();
    if (beforeLayout)
        beforeLayout();
    TbMovimentiTmp.close();
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    // The header is left on a new row, not yet posted, for the operator to fill.
    TbMovimentiTmp.append();
    workTables.commit();
}

} // namespace desk::bills
