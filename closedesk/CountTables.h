#pragma once

#include "ClosingReport.h"
#include "DrawerCount.h"

namespace desk::closedesk {

// The count laid out after the books' tables: the drawer by denomination, then the books against
// the count line by line, with every difference named for what it is, "In pari" included.
void addCountTables(ClosingReport &report, const DrawerCount &count,
                    const CountComparison &comparison);

// The closing of a day with its count: the books' report, the count's tables and, under the
// heading, what the record line says (a recorded closing's number, or that it is not recorded).
ClosingReport countedReport(const DayClosing &day, const DrawerCount &count, const QString &record);

} // namespace desk::closedesk
