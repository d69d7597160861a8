#include "Checkpoints.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace desk::store {

namespace {

constexpr auto NoAutomaticCheckpoints = "PRAGMA wal_autocheckpoint=0";

} // namespace

QString turnOffAutomaticCheckpoints(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QLatin1String(NoAutomaticCheckpoints)))
        return {};
    return q.lastError().text();
}

QString turnOffAutomaticCheckpoints(sqlite3 *db)
{
    if (sqlite3_exec(db, NoAutomaticCheckpoints, nullptr, nullptr, nullptr) == SQLITE_OK)
        return {};
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool checkpointLog(sqlite3 *db)
{
    if (!db)
        return false;
    // Waiting would hold the writer lock, and every posting behind it, for as long as a reader
    // of an older moment reads: the day's copy reads one for minutes.
    int waits = 0;
    sqlite3_stmt *timeout = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &timeout, nullptr) == SQLITE_OK &&
        sqlite3_step(timeout) == SQLITE_ROW)
        waits = sqlite3_column_int(timeout, 0);
    sqlite3_finalize(timeout);
    sqlite3_busy_timeout(db, 0);
    const bool emptied = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                                   nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, waits);
    return emptied;
}

} // namespace desk::store
