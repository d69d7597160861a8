#pragma once

#include "runtime/store/Database.h"

#include <QString>
#include <QStringList>

class QTemporaryDir;
class QTextStream;

namespace desk::admin {

// deskadmin restore: puts a copy of the books (FondoDat) back in their place. The copy is
// checked first on a private copy of its own (a SQLite database, whole, holding every table of
// the books, of the same agency, passing deskadmin check); the books in place are kept as a copy
// in the backup folder; only then do they give way, in one rename. Refused while a program of the
// suite has the books open. A refusal, or a failure at any step, leaves the books as they were.
class BooksRestore
{
public:
    BooksRestore(const store::AliasSettings &books, QTextStream &out);

    // Throws StoreError with the reason when the copy is refused or cannot be put in place.
    void from(const QString &copy);

private:
    // Each returns where the books replaced were kept, empty when there were none.
    QString fromSqlite();
    QString fromPostgres();
    void pgRestore(QStringList args, const QString &database) const;
    QString stage(const QString &copy, const QTemporaryDir &staging) const;
    void checkCopy(const QString &staged) const;
    void checkWithDeskAdmin(const QTemporaryDir &staging, const QString &aliasSettings) const;
    QString keepCurrentBooks() const;
    void putInPlace(const QString &staged) const;
    [[noreturn]] void refuse(const QString &why) const;

    store::AliasSettings m_books;
    QString m_copy;
    QTextStream &m_out;
};

} // namespace desk::admin
