#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>

namespace desk::store {

// A consistent copy of the books (FondoDat) taken while programs work on them: SQLite copies
// itself (VACUUM INTO) inside one read transaction; PostgreSQL is dumped by its own pg_dump,
// found on the PATH, in the custom format that pg_restore reads. The copy is written under a
// temporary name in the target's folder and renamed only once whole, so a copy that fails never
// leaves a file under the name asked for.
class BooksBackup
{
public:
    explicit BooksBackup(const AliasSettings &books);

    // The copy's file name when none is given: FondoDat-2024-12-14-183000.sqlite (.dump for
    // PostgreSQL) in the backup folder; a label tells why it was taken
    // (FondoDat-2024-12-14-183000-prima-del-ripristino.sqlite).
    QString datedFile(const QDateTime &when, const QString &label = QString()) const;
    // Writes the copy to target, which is absent or a regular file (replaced whole). Throws
    // StoreError with the operator's message when it cannot be written.
    void writeTo(const QString &target) const;
    // Creates the backup folder when missing; throws StoreError when it cannot be.
    void makeFolder() const;

private:
    void copySqlite(const QString &temporary) const;
    void dumpPostgres(const QString &temporary) const;
    [[noreturn]] void fail(const QString &target, const QString &why) const;

    AliasSettings m_books;
};

} // namespace desk::store
