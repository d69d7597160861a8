#include "PremiumBillRules.h"

#include "PremiumBillHost.h"

#include "runtime/store/Database.h"
#include "runtime/store/Table.h"

#include <utility>

namespace desk::premiums {

using store::Table;

BillRowRules::BillRowRules(Table &bills, Table &columns, std::function<QVariant()> policy)
    : m_columns(columns)
{
    bills.onNewRecord = [policy = std::move(policy)](Table &t) {
        t.setValue(QStringLiteral("Polizza"), policy());
    };
    bills.beforePost = [this](Table &t) { return beforePost(t); };
    bills.afterPost = [](Table &t) { t.append(); };
}

void PremiumBillHost::openBills()
{
    Table &bills = billTable();
    if (!bills.isOpen())
        bills.open();
    if (bills.recordCount() == 0)
        bills.append();
    else
        bills.edit();
}

bool PremiumBillHost::takeBranch(const QString &typed)
{
    if (typed.isEmpty()) {
        billTable().setValue(QStringLiteral("Ramo"), QStringLiteral("00"));
    } else if (typed.size() == 1) {
        billTable().setValue(QStringLiteral("Ramo"), QString());
        return false;
    }
    return true;
}

void PremiumBillHost::padBillNumber(const QString &typed)
{
    billTable().setValue(QStringLiteral("Quietanza"), typed.rightJustified(10, QLatin1Char('0')));
}

void PremiumBillHost::takeLateFeeOut()
{
    Table &bills = billTable();
    if (!bills.isEditing())
        bills.edit();
    const double fee = bills.fieldByName(QStringLiteral("Mora")).asFloat();
    bills.setValue(QStringLiteral("Premio"),
                   bills.fieldByName(QStringLiteral("Premio")).asFloat() - fee);
    bills.setValue(QStringLiteral("Mora"), 0.0);
}

void PremiumBillHost::addLateFee()
{
    Table &bills = billTable();
    bills.setValue(QStringLiteral("Premio"),
                   bills.fieldByName(QStringLiteral("Premio")).asFloat() +
                       bills.fieldByName(QStringLiteral("Mora")).asFloat());
}

void PremiumBillHost::proposeColumn()
{
    Table &bills = billTable();
    const bool ordinary =
        bills.fieldByName(QStringLiteral("Ramo")).asString() == QLatin1String("00");
    bills.setValue(QStringLiteral("Colonna"),
                   ordinary ? QStringLiteral("IORD") : QStringLiteral("ASSI"));
}

bool PremiumBillHost::storeBills()
{
    Table &bills = billTable();
    if (!bills.isEditing())
        bills.edit();
    if (bills.fieldByName(QStringLiteral("Premio")).asFloat() != 0.0) {
        for (const char *f : {"Ramo", "Quietanza", "Esito", "Colonna"})
            if (bills.fieldByName(QString::fromLatin1(f)).asString().trimmed().isEmpty())
                return false;
        if (!bills.post())
            return false;
    } else if (bills.recordCount() == 0) {
        return false;
    }
    // The empty row that follows the stored bills is not kept.
    bills.cancel();
    return true;
}

void PremiumBillHost::dropBills()
{
    setAbandoning(true);
    Table &bills = billTable();
    bills.cancel();
    bills.first();
    while (!bills.isEmpty())
        bills.remove();
}

bool BillRowRules::beforePost(Table &bill)
{
    if (m_abandoning)
        return true;
    if (bill.fieldByName(QStringLiteral("Esito")).asString() == QLatin1String("P"))
        bill.setValue(QStringLiteral("NumeroIP"), bill.value(QStringLiteral("Polizza")));
    m_columns.open();
    return m_columns.findKey({bill.fieldByName(QStringLiteral("Colonna")).asString()});
}

} // namespace desk::premiums
