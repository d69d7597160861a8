#include "PremiumCollection.h"

#include "posting/PostingRules.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "settlement/CardWork.h"
#include "settlement/DrawerTable.h"
#include "settlement/SettlementWork.h"

#include <QHash>

using namespace desk::store;

namespace desk::premiums {

namespace {

void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

} // namespace

PremiumCollectionData::PremiumCollectionData(std::function<QVariant()> policy, QObject *parent)
    : QObject(parent), colonneDescriptions(FondoDat, "DsColonne.DB"),
      causaliTable(FondoDat, "CausaliMastrino.DB"),
      bankAccounts(FondoDat, "ContiCorrentiBancari.DB"), zonesTable(FondoDat, "Zone.db"),
      headerWork(FondoDatLocale, "MovimentiTmp.db"), policiesWork(FondoDatLocale, "PolizzeTmp.DB"),
      policyDuplicateCheck(FondoDatLocale, "PolizzeTmp.DB"),
      billsWork(FondoDatLocale, "TitoliTmp.DB"), colonneWork(FondoDatLocale, "ColonneTmp.DB"),
      drawerWork(FondoDatLocale, "CassettoTmp.db"),
      transfersWork(FondoDatLocale, "FinanziarioTmp.DB"),
      chequesWork(FondoDatLocale, "AssegniTmp.DB"),
      m_billRules(billsWork, colonneDescriptions, std::move(policy)),
      policyBillsQuery(
          FondoDatLocale,
          QStringLiteral("Select Count(*) as Quanti, Sum(Premio) as Tot from TitoliTmp "
                         "where Polizza = :Polizza")),
      m_policyRows(FondoDatLocale, "PolizzeTmp.DB"), m_billRows(FondoDatLocale, "TitoliTmp.DB")
{
    colonneDescriptions.setIndexName(QStringLiteral("IdxColonna"));
    settlement::prepareDrawerTable(drawerWork);
}

PremiumCollectionData::~PremiumCollectionData()
{
    settlement::emptyDrawerTableAtEnd(drawerWork);
}

void PremiumCollectionData::prepareWorkTables()
{
    headerWork.emptyTable();
    headerWork.open();
    causaliTable.open();
    zonesTable.open();
    transfersWork.emptyTable();
    policiesWork.open();
}

bool PremiumCollectionData::knowsReason(const QString &code)
{
    causaliTable.open();
    return causaliTable.findKey({code});
}

void PremiumCollectionData::editHeader()
{
    headerWork.open();
    headerWork.edit();
}

void PremiumCollectionData::setReason(const QString &code)
{
    if (!headerWork.isEditing())
        headerWork.edit();
    headerWork.setValue(QStringLiteral("CausaleMastrino"), code);
}

void PremiumCollectionData::resetRegistration()
{
    emptyRegistrationTables();
    headerWork.close();
    headerWork.emptyTable();
    headerWork.open();
    headerWork.append();
}

void PremiumCollectionData::openPolicyList()
{
    policiesWork.open();
    if (policiesWork.isEmpty())
        policiesWork.append();
    else
        policiesWork.edit();
}

void PremiumCollectionData::editPolicyRow()
{
    policiesWork.open();
    if (!policiesWork.isEditing())
        policiesWork.edit();
}

void PremiumCollectionData::setPayer(const QString &payer)
{
    if (policiesWork.fieldByName(QStringLiteral("Descrizione")).asString() != payer)
        policiesWork.setValue(QStringLiteral("Descrizione"), payer);
}

void PremiumCollectionData::dropPendingPolicyRow()
{
    if (policiesWork.isOpen())
        policiesWork.cancel();
}

void PremiumCollectionData::storePolicyRowAgain()
{
    policiesWork.edit();
    policiesWork.post();
}

void PremiumCollectionData::setPolicyStoreRule(std::function<bool()> rule)
{
    if (!rule) {
        policiesWork.beforePost = nullptr;
        return;
    }
    policiesWork.beforePost = [rule = std::move(rule)](Table &) { return rule(); };
}

QString PremiumCollectionData::reasonDescription(const QString &code)
{
    causaliTable.open();
    causaliTable.findKey({code});
    return causaliTable.fieldByName(QStringLiteral("Descrizione")).asString();
}

void PremiumCollectionData::emptyRegistrationTables()
{
    emptySettlementTables();
    for (Table *t : {&policiesWork, &billsWork})
        closeAndEmpty(*t);
}

void PremiumCollectionData::emptySettlementTables()
{
    for (Table *t : {&chequesWork, &drawerWork, &transfersWork})
        closeAndEmpty(*t);
    settlement::CardWork::emptyWork();
}

PremiumCollectionData::PolicyBills PremiumCollectionData::policyBillSums(const QString &policy)
{
    policyBillsQuery.bind(QStringLiteral("Polizza"), policy);
    policyBillsQuery.open();
    const PolicyBills bills{policyBillsQuery.integer(QStringLiteral("Quanti")),
                            policyBillsQuery.number(QStringLiteral("Tot"))};
    policyBillsQuery.close();
    return bills;
}

namespace {

qsizetype billCount(const posting::Registration &collection)
{
    qsizetype count = 0;
    for (const posting::PolicyPayment &policy : collection.policies)
        count += policy.bills.size();
    return count;
}

} // namespace

void PremiumCollectionData::refreshBillTotals()
{
    const posting::Registration collection = readCollection();
    registrationTotal = collection.total;
    Q_EMIT billTotalsChanged(billCount(collection), registrationTotal);
}

qsizetype PremiumCollectionData::collectedBills()
{
    return billCount(readCollection());
}

void PremiumCollectionData::startRegistration(Table &header)
{
    const int desk = m_screen->desk();
    const int number = suite::nextRegistrationNumber(desk);
    const QDate date = m_nextDate.isValid() ? m_nextDate : suite::workingDate(desk);
    m_nextDate = QDate();
    header.setValue(QStringLiteral("NumeroRegistrazione"), number);
    header.setValue(QStringLiteral("DataRegistrazione"), date);
    header.setValue(QStringLiteral("Cassa"), desk);
    Q_EMIT registrationShown(formatNumber(number, QStringLiteral("00000")), date);
    emptyRegistrationTables();
    // A new registration owes nothing yet, whatever the last one was.
    registrationTotal = 0.0;
}

PremiumCollectionData::PolicyRow PremiumCollectionData::policyToStore(Table &policies,
                                                                      const QString &typed)
{
    if (typed.trimmed().isEmpty()) {
        if (m_screen->isListClosed())
            policies.cancel();
        else
            m_screen->focusPolicyNumber();
        return {};
    }
    const QString policy = policies.fieldByName(QStringLiteral("Polizza"))
                               .asString()
                               .trimmed()
                               .rightJustified(8, QLatin1Char('0'));
    policies.setValue(QStringLiteral("Polizza"), policy);
    if (!m_screen->isModifyingRow()) {
        policyDuplicateCheck.open();
        const bool duplicate = policyDuplicateCheck.findKey({policy});
        policyDuplicateCheck.close();
        if (duplicate)
            return {std::nullopt, QStringLiteral("Polizza già inserita in questa registrazione!")};
    }
    return {policy, QString()};
}

PremiumCollectionData::PolicyRow PremiumCollectionData::policyRowToStore(const QString &typed)
{
    const PolicyRow row = policyToStore(policiesWork, typed);
    if (row.policy)
        linkBillsTo(*row.policy);
    return row;
}

QDate PremiumCollectionData::registrationDate()
{
    return headerWork.fieldByName(QStringLiteral("DataRegistrazione")).asDate();
}

bool PremiumCollectionData::keepPolicyBills(const QString &policy)
{
    const PolicyBills bills = policyBillSums(policy);
    policiesWork.setValue(QStringLiteral("Importo"), bills.total);
    return bills.count > 0;
}

posting::Registration PremiumCollectionData::readCollection()
{
    return m_collection.get([this] {
        // The bills all at once, each policy's in the table's order.
        static const QStringList billFields{"Polizza", "Quietanza", "Ramo", "Scadenza",
                                            "Zona",    "Premio",    "Mora", "NumeroIP",
                                            "Esito",   "Colonna"};
        QHash<QString, QList<posting::PremiumBill>> billsOfPolicy;
        for (const Table::Row &row : m_billRows.rows(billFields))
            billsOfPolicy[row[0].toString()].append(
                {row[0].toString(), row[1].toString(), row[2].toString(), row[3].toDate(),
                 row[4].toString(), row[5].toDouble(), row[6].toDouble(), row[7].toString(),
                 row[8].toString(), row[9].toString()});
        posting::Registration r;
        static const QStringList policyFields{"Polizza", "Descrizione"};
        for (const Table::Row &row : m_policyRows.rows(policyFields)) {
            const QString policy = row[0].toString();
            r.policies.append({policy, row[1].toString(), billsOfPolicy.value(policy)});
        }
        r.total = posting::columnsBalance(r);
        return r;
    });
}

posting::Registration PremiumCollectionData::readMovements()
{
    posting::Registration r = readCollection();
    readSettlement(r);
    // The key as the header row holds it: the cash rules read the year.
    if (headerWork.isOpen()) {
        r.desk = headerWork.fieldByName(QStringLiteral("Cassa")).asInteger();
        r.date = headerWork.fieldByName(QStringLiteral("DataRegistrazione")).asDate();
        r.shownNumber = headerWork.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger();
    }
    return r;
}

posting::Registration PremiumCollectionData::composeRegistration()
{
    Table &header = headerWork;
    header.open();
    for (Table *t : {&policiesWork, &billsWork})
        t->cancel(); // a closed table has no row pending
    saveSettlementRows();

    // What was read for the squaring, unless saving the rows changed it.
    posting::Registration r = readMovements();
    // The header's fields come from its row, not from what the read reads: stored after it.
    header.post();
    settlement::takeHeaderFields(r, header);
    r.collectionDate = m_screen->collectionDate();
    r.description =
        posting::collectionDescription(r.policies.isEmpty() ? QString() : r.policies.first().payer);
    return r;
}

void PremiumCollectionData::giveChange(double change)
{
    settlement::giveSquaringAsChange(drawerWork, change);
}

// The counter moved with the posting: the new header reads the next number from it, and shows
// the date the posting took.
void PremiumCollectionData::openNextRegistration(const posting::PostedRegistration &posted,
                                                 const std::function<void()> &beforeLayout)
{
    m_nextDate = posted.date;
    // The new header's rule empties the other registration tables, the settlement's included.
    Transaction workTables(FondoDatLocale);
    closeAndEmpty(colonneWork);
    if (beforeLayout)
        beforeLayout();
    headerWork.close();
    headerWork.emptyTable();
    headerWork.open();
    headerWork.append();
    workTables.commit();
}

} // namespace desk::premiums
