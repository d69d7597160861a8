#include "DemoAgency.h"

#include "DemoData.h"

#include "runtime/store/Database.h"
#include "runtime/store/Table.h"

namespace desk::admin {

using namespace desk::store;

QList<DemoTableLoad> DemoAgency::load()
{
    QList<DemoTableLoad> report;
    Transaction transaction(FondoDat);
    for (const DemoTable &demo : demoAgencyTables())
        report.append(loadIfEmpty(demo));
    transaction.commit();
    return report;
}

DemoTableLoad DemoAgency::loadIfEmpty(const DemoTable &demo)
{
    Table table(FondoDat, demo.name);
    table.open();
    if (!table.isEmpty())
        return {demo.name, 0, true};
    for (const QVariantList &row : demo.rows) {
        table.append();
        for (int i = 0; i < demo.fields.size(); ++i)
            table.setValue(demo.fields[i], row[i]);
        table.post();
    }
    return {demo.name, int(demo.rows.size()), false};
}

} // namespace desk::admin
