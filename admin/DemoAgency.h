#pragma once

#include <QList>
#include <QString>

namespace desk::admin {

struct DemoTable;

// What loading the demo did to one table.
struct DemoTableLoad
{
    QString table;
    int rows = 0;         // rows added; 0 when skipped
    bool skipped = false; // the table already held rows and was left as it was
};

// Loads the demo agency into FondoDat: each table only when it is empty, so the agency's own
// data is never mixed with the demo; all tables in one transaction.
class DemoAgency
{
public:
    static QList<DemoTableLoad> load();
    // One table's rows, only when the table is empty, in the transaction running.
    static DemoTableLoad loadIfEmpty(const DemoTable &demo);
};

} // namespace desk::admin
