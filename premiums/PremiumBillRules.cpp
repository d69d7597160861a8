#include "PremiumBillRules.h"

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
    bills.beforePost = [this](Table &t) { return BeforePost(t); };
    bills.afterPost = [](Table &t) { t.append(); };
}

bool BillRowRules::BeforePost(Table &bill)
{
    if (m_abandoning)
        return true;
    if (bill.fieldByName(QStringLiteral("Esito")).asString() == QLatin1String("P"))
        bill.setValue(QStringLiteral("NumeroIP"), bill.value(QStringLiteral("Polizza")));
    m_columns.open();
    return m_columns.findKey({bill.fieldByName(QStringLiteral("Colonna")).asString()});
}

} // namespace desk::premiums
