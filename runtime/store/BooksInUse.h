#pragma once

#include <QString>

#include <memory>

namespace desk::store {

// Who has SQLite books open on this machine. Every connection to the books holds a shared lock
// on a file beside them (<alias>.in-uso) for as long as it lives; the restore takes the lock
// alone, so books a program has open are never replaced, and no program opens books while they
// are being replaced. The locks of one process are one lock: a second connection, or a copy
// taken by the process that restores, joins the one it already holds.
class BooksInUse
{
public:
    struct Lock;
    using Hold = std::shared_ptr<Lock>;

    // The lock file of a SQLite database file.
    static QString lockFile(const QString &databaseFile);
    // Held by a connection. Throws StoreError when the books are being restored. Books in a
    // folder where the lock file cannot be made are opened without it: they cannot be restored
    // there either.
    static Hold share(const QString &databaseFile);
    // Held by the restore. Throws StoreError when a program has the books open, or the lock
    // cannot be taken.
    static Hold takeAlone(const QString &databaseFile);
};

} // namespace desk::store
