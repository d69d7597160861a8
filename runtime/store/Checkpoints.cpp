#include "Checkpoints.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace desk::store {

QString TurnOffAutomaticCheckpoints(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
        return {};
    return q.lastError().text();
}

bool CheckpointLog(sqlite3 *db)
{
    return db && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                           nullptr) == SQLITE_OK;
}

} // namespace desk::store
