#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace desk::store {

class Database;

// A SELECT with named parameters (":Cassa", ":Numero", ":Data") over one alias, usually SUM or
// COUNT over a work table, or the rows of a day or of a page. A sum over no rows reads as 0.
// open() reads every row of the result at once (Database::read), so the
// statement holds nothing on the books while the rows are gone through.
class Query
{
public:
    Query(const QString &alias, const QString &sql);

    void setSql(const QString &sql);
    void bind(const QString &name, const QVariant &value);
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // open() stands on the first row; next() moves on and tells whether a row is there.
    bool onRow() const { return m_open && m_row < m_rows.size(); }
    bool next();

    QVariant value(const QString &column) const;
    double number(const QString &column) const; // NULL reads as 0
    int integer(const QString &column) const;
    QString text(const QString &column) const;

private:
    // The statement with each ":Name" turned into "?"; names gets the names in their order.
    static QString positionalSql(const QString &sql, QStringList &names);

    Database &m_db;
    QString m_sql;
    QString m_positional;       // m_sql with positional parameters; empty until first opened
    QStringList m_placeholders; // the parameters' names, by position
    QVariantMap m_binds;
    QStringList m_columnNames; // of the statement last run: value() looks names up here
    QHash<QString, int> m_columnIndex;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
    bool m_open = false;
};

} // namespace desk::store
