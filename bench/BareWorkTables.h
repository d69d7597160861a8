#pragma once

// The bare side's own work tables: a copy of the workstation's work file, so the bare statements
// never move rows under the program's cursors. Same schema, same engine settings (not durable).

#include "runtime/store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace desk::bench {

inline QString copyWorkTables()
{
    store::Database &work = store::Database::of(store::FondoDatLocale);
    work.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString from = work.settings().sqliteFile();
    const QString to = QFileInfo(from).dir().filePath(QStringLiteral("BareWork.sqlite"));
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    return to;
}

} // namespace desk::bench
