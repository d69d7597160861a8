#include "PostingRules.h"

#include "runtime/suite/Values.h"

namespace desk::posting {

namespace {

double lireInEuro(double lire, double euroRate)
{
    return lire == 0.0 ? 0.0 : lire / euroRate;
}

} // namespace

ColumnRow compensationRow(double squaring, const QString &description, const QString &reason)
{
    ColumnRow row;
    row.column = AgentsColumn;
    row.policy = CompensationPolicy;
    row.bill = CompensationBill;
    row.description = description;
    row.exit = squaring;
    row.reason = reason;
    return row;
}

QList<ColumnRow> billColumnRows(const PremiumBill &bill, const QString &payer,
                                const QString &reason)
{
    ColumnRow entry;
    entry.column = bill.column;
    entry.policy = bill.policy;
    entry.bill = bill.bill;
    entry.description = payer;
    entry.entry = bill.premium;
    entry.reason = reason;
    if (bill.outcome != AdvanceOutcome)
        return {entry};
    ColumnRow advance = entry;
    advance.column = AgentsColumn;
    advance.entry = 0.0;
    advance.exit = bill.premium;
    return {entry, advance};
}

QString collectionDescription(const QString &firstPayer)
{
    return QStringLiteral("Inc.Quiet.") + firstPayer;
}

BankTransfer postalTransfer(const QString &account, double amount, const QDate &today)
{
    return {PostalAbi + PostalCab, account, today, today, amount};
}

double columnsBalance(const Registration &registration)
{
    // Entries and exits summed apart, then one from the other, as the screens always showed it.
    double entries = 0.0;
    double exits = 0.0;
    const auto add = [&](const ColumnRow &row) {
        entries += row.entry;
        exits += row.exit;
    };
    for (const ColumnRow &row : registration.columnRows)
        add(row);
    for (const PolicyPayment &policy : registration.policies) {
        for (const PremiumBill &bill : policy.bills) {
            for (const ColumnRow &row : billColumnRows(bill, policy.payer, registration.reason))
                add(row);
        }
    }
    return entries - exits;
}

QDate nextWorkingDay(const QDate &day)
{
    QDate next = day.addDays(1);
    while (next.dayOfWeek() > 5)
        next = next.addDays(1);
    return next;
}

double squaringOf(const Registration &registration)
{
    const Settlement &settled = registration.settlement;
    double transfers = 0.0;
    for (const BankTransfer &transfer : settled.transfers)
        transfers += transfer.amountEuro;
    const double rate = registration.euroRate;
    return suite::roundAmount(registration.total - transfers - settled.drawer.cashEuro -
                              settled.drawer.chequesEuro - settled.cardsEuro -
                              lireInEuro(settled.drawer.cashLire, rate) -
                              lireInEuro(settled.drawer.chequesLire, rate));
}

void visitRows(const Registration &registration,
               const std::function<void(const ColumnRow &)> &columnRow,
               const std::function<void(const PremiumBill &, const PolicyPayment &)> &bill)
{
    for (const ColumnRow &row : registration.columnRows)
        columnRow(row);
    const bool compensated = registration.squaring == SquaringChoice::Compensa;
    const auto compensate = [&] {
        columnRow(compensationRow(squaringOf(registration), registration.compensationDescription,
                                  registration.reason));
    };
    if (compensated && registration.policies.isEmpty())
        compensate();
    bool firstPolicy = true;
    for (const PolicyPayment &policy : registration.policies) {
        for (const PremiumBill &premiumBill : policy.bills) {
            for (const ColumnRow &row :
                 billColumnRows(premiumBill, policy.payer, registration.reason))
                columnRow(row);
            if (bill)
                bill(premiumBill, policy);
        }
        if (compensated && firstPolicy)
            compensate();
        firstPolicy = false;
    }
}

QList<AgentMovement> agentMovementsOf(const Registration &registration)
{
    QList<AgentMovement> movements;
    visitRows(registration, [&](const ColumnRow &row) {
        if (row.column != AgentsColumn || (row.entry == 0.0 && row.exit == 0.0))
            return;
        movements.append(
            {row.entry, row.exit, row.description.contains(QLatin1String("(Acc/Add)"))});
    });
    return movements;
}

double withholding(const Registration &registration)
{
    for (const ColumnRow &row : registration.columnRows) {
        if (row.column == QLatin1String("RITA"))
            return row.entry;
    }
    return 0.0;
}

} // namespace desk::posting
