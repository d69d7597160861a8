#pragma once

#include "tests/support/TempAliases.h"

#include <QDate>

namespace desk::test {

// A day of cash desk 1 written into the books as the three programs post it, with every kind of
// registration and settlement the closing sums up; and, around it, rows it must leave out (desk 2
// on the same day, desk 1 on the day before). The figures the closing must give are spelt out in
// the tests that use it.
class ClosingFixture
{
public:
    static constexpr double Rate = 1936.27; // TempAliases' agency

    static QDate day() { return QDate(2024, 12, 14); } // the agency's working date
    static void addDay(TempAliases &aliases);
};

} // namespace desk::test
