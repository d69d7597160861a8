#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>

#include <atomic>

namespace desk::store {

// A consistent copy of the books (FondoDat) taken while programs work on them: SQLite through
// the engine's online backup, a few hundred pages at a time on a connection of its own, all of
// them read from one snapshot; PostgreSQL by its own pg_dump, found on the PATH, in the custom
// format that pg_restore reads. The copy is written under a temporary name in the target's
// folder and takes its name only once whole, so a copy that fails never leaves a file under the
// name asked for.
class BooksBackup
{
public:
    explicit BooksBackup(const AliasSettings &books);

    // The copy's file name when none is given: FondoDat-2024-12-14-183000.sqlite (.dump for
    // PostgreSQL) in the backup folder; a label tells why it was taken
    // (FondoDat-2024-12-14-183000-prima-del-ripristino.sqlite); a sequence above 1 tells it
    // from another copy of the same second (FondoDat-2024-12-14-183000-2-prima-del-ripristino).
    QString datedFile(const QDateTime &when, const QString &label = QString(),
                      int sequence = 1) const;
    // Writes the copy to target, which is absent or a regular file (replaced whole). False when
    // a gentle copy was stopped before it was whole: nothing is left of it. Throws StoreError
    // with the operator's message when it cannot be written.
    bool writeTo(const QString &target) const;
    // Writes the copy under the first dated name of the backup folder that no file has, never
    // replacing one, and returns it. Throws StoreError as writeTo does.
    QString writeNew(const QDateTime &when, const QString &label = QString()) const;
    // Gives a whole file of the backup folder (a temporary one) the first dated name no file
    // has, as writeNew does; false when it could not be renamed.
    bool placeNew(const QString &file, const QDateTime &when, const QString &label,
                  QString *placed) const;
    // Creates the backup folder when missing; throws StoreError when it cannot be.
    void makeFolder() const;
    // Paces a SQLite copy so that the programs' postings hardly feel it: a short pause after
    // each step. Once stop is set (the program is ending) the copy ends at the next step, its
    // partial file removed.
    void setGentle(const std::atomic<bool> *stop) { m_stop = stop; }

private:
    QString write(const QString &target, const QDateTime &when, const QString &label) const;
    bool copySqlite(const QString &temporary) const;
    void dumpPostgres(const QString &temporary) const;
    [[noreturn]] void fail(const QString &target, const QString &why) const;

    AliasSettings m_books;
    const std::atomic<bool> *m_stop = nullptr;
};

} // namespace desk::store
