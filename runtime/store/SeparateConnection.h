#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QSqlDatabase;

namespace desk::store {

struct AliasSettings;

// A connection of its own to books that are not the alias's open ones: a copy of them (a SQLite
// file), or another database of the books' PostgreSQL server. It is opened for one piece of work
// and closed after it, outside the in-use hold of the alias and its statement hook. Statements
// run once, their values bound in order; a failure throws StoreError with the engine's own words.
class SeparateConnection
{
public:
    using Use = std::function<void(SeparateConnection &)>;
    static void withSqliteFile(const QString &file, const Use &use, bool readOnly = false);
    // The password comes from libpq's own files.
    static void withPostgres(const AliasSettings &books, const QString &database, const Use &use);

    void exec(const QString &sql);
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    // The tables the database holds, their names as the engine keeps them.
    QStringList tables() const;
    // A name for the statement's text, quoted as the engine wants it.
    QString quotedName(const QString &name) const;

private:
    explicit SeparateConnection(QSqlDatabase &db) : m_db(db) {}
    static void with(const QString &driver, const std::function<void(QSqlDatabase &)> &configure,
                     const Use &use);

    QSqlDatabase &m_db;
};

} // namespace desk::store
