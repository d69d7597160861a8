#pragma once

#include "runtime/store/Database.h"

#include <QString>
#include <QStringList>

class QTemporaryDir;
class QTextStream;

namespace desk::store {
class BackupDestination;
}

namespace desk::admin {

// deskadmin restore: puts a copy of the books (FondoDat) back in their place. The copy is
// checked first on a private copy of its own (a SQLite database, whole, with no log of its own
// left beside it, holding the tables of the books, of the same agency by its whole identity,
// passing deskadmin check; a copy taken before the later tables existed gets them, and its
// registrations their seals marked as sealed later, before the check); the books in place are
// kept as a copy in the backup folder under a name of their own; only then do they give way, in
// one rename. Refused while a program of the suite has the books open. A refusal, or a failure
// at any step, leaves the books as they were. deskadmin verify-backup runs the same checks and
// puts nothing in place.
class BooksRestore
{
public:
    BooksRestore(const store::AliasSettings &books, QTextStream &out);

    // Throws StoreError with the reason when the copy is refused or cannot be put in place.
    void from(const QString &copy);
    // The copy named (a restic snapshot, a file of the folder; empty: the latest) from a place
    // away from the books.
    void from(const store::BackupDestination &place, const QString &copy);
    // Checks the copy as from() does, and puts nothing in place. Throws StoreError with the
    // reason it would be refused.
    void verify(const QString &copy);
    void verify(const store::BackupDestination &place, const QString &copy);
    // Removes what restores and copies killed half-way left: scratch folders and partial copies
    // beside the books and in the backup folder, scratch databases on the server.
    void removeStaleScratch();

private:
    enum class Purpose { Restore, Verify };

    void restoreOrVerify(const QString &copy, Purpose purpose);
    void fromDestination(const store::BackupDestination &place, const QString &copy,
                         Purpose purpose);
    // Each returns where the books replaced were kept, empty when there were none (or when only
    // verifying).
    QString fromSqlite();
    QString fromPostgres();
    QString scratchPlace() const;
    void removeStaleDatabases();
    void pgRestore(QStringList args, const QString &database, const QString &file) const;
    QString stage(const QString &copy, const QTemporaryDir &staging) const;
    QStringList checkCopy(const QString &staged) const;
    void writeAliases(const QTemporaryDir &staging, const QString &aliasSettings) const;
    void upgrade(const QTemporaryDir &staging, const QStringList &missing) const;
    QString runOnCopy(const QTemporaryDir &staging, const QString &command) const;
    void checkWithDeskAdmin(const QTemporaryDir &staging) const;
    QString keepCurrentBooks() const;
    void putInPlace(const QString &staged) const;
    [[noreturn]] void refuse(const QString &why) const;

    store::AliasSettings m_books;
    QString m_copy;
    QString m_copyShown; // the copy as the operator named it
    Purpose m_purpose = Purpose::Restore;
    QTextStream &m_out;
};

} // namespace desk::admin
