#pragma once

// The books of a posting benchmark: fresh aliases with the agency at counter 0, years of history
// in the shared tables, and the program's data module and main screen kept for the whole run.

#include "runtime/store/Database.h"
#include "tests/support/TempAliases.h"

#include <QSqlQuery>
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

// History rows in one transaction; the statement's one parameter is the registration number,
// from 100000 on, `perRegistration` rows each.
inline void fillHistory(store::Database &db, const QString &sql, int rows, int perRegistration)
{
    store::Transaction t(db);
    QSqlQuery q(db.connection());
    q.prepare(sql);
    for (int i = 0; i < rows; ++i) {
        q.bindValue(0, 100000 + i / perRegistration);
        q.exec();
    }
    t.commit();
}

} // namespace desk::bench
