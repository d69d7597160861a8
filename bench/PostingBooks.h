#pragma once

// The books of a posting benchmark: fresh aliases with the agency at counter 0, years of history
// in the shared tables, and the program's data module and main screen kept for the whole run.

#include "runtime/store/Database.h"
#include "tests/support/TempAliases.h"

#include <QString>

#include <memory>

namespace desk::bench {

template <class DataModule, class Screen> struct PostingBooks
{
    std::unique_ptr<test::TempAliases> aliases;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<Screen> screen;

    bool isOpen() const { return aliases != nullptr; }
    test::TempAliases &open()
    {
        aliases = std::make_unique<test::TempAliases>();
        aliases->addAgency(1, 0);
        return *aliases;
    }
    // Once the books hold what the benchmark needs.
    void openScreen()
    {
        dm = std::make_unique<DataModule>();
        screen = std::make_unique<Screen>(*dm);
    }
    // The windows go before the application object.
    void release()
    {
        screen.reset();
        dm.reset();
        aliases.reset();
    }
};

// History rows in one statement the engine runs over a count of its own, which keeps even a
// benchmark run under callgrind quick to set up: the statement, an INSERT ... VALUES (...), has one
// parameter, the registration number, from 100000 on, `perRegistration` rows each.
inline void fillHistory(store::Database &db, const QString &sql, int rows, int perRegistration)
{
    if (rows <= 0)
        return;
    QString select = sql;
    select.replace(QStringLiteral("VALUES ("), QStringLiteral("SELECT "))
        .replace(QLatin1Char('?'), QStringLiteral("100000 + i / %1").arg(perRegistration));
    select.chop(1); // the values' closing parenthesis
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < %1) ")
                .arg(rows - 1) +
            select + QStringLiteral(" FROM n"));
}

} // namespace desk::bench
