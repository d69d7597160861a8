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
    return db && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                           nullptr) == SQLITE_OK;
}

} // namespace desk::store
