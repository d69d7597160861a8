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
    for (const DemoTable &demo : demoAgencyTables()) {
        Table table(FondoDat, demo.name);
        table.open();
        if (!table.isEmpty()) {
            report.append({demo.name, 0, true});
            continue;
        }
        for (const QVariantList &row : demo.rows) {
            table.append();
            for (int i = 0; i < demo.fields.size(); ++i)
                table.setValue(demo.fields[i], row[i]);
            table.post();
        }
        report.append({demo.name, int(demo.rows.size()), false});
    }
    transaction.commit();
    return report;
}

} // namespace desk::admin
