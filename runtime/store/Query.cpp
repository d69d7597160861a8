#include "Query.h"

#include "Database.h"
#include "StoreError.h"

#include <QDate>
#include <QHash>

namespace desk::store {

namespace {

bool startsName(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool insideName(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Named parameters become positional ones once, at prepare: the driver then binds by position
// instead of looking every name up in the statement at every run. Quoted text and PostgreSQL's
// "::" casts are left alone.
QString Query::positionalSql(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            ++i;
            continue;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && startsName(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && insideName(sql[end]))
                ++end;
            names << sql.mid(i, end - i);
            out += QLatin1Char('?');
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

Query::Query(const QString &alias, const QString &sql) : m_db(Database::of(alias)), m_sql(sql) {}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_positional.clear();
    m_placeholders.clear();
}

void Query::bind(const QString &name, const QVariant &value)
{
    QVariant v = value;
    if (m_db.driver() == Driver::Sqlite && value.typeId() == QMetaType::QDate)
        v = value.toDate().toString(Qt::ISODate); // dates are stored as ISO text
    m_binds.insert(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, v);
}

void Query::open()
{
    close();
    if (m_positional.isEmpty()) {
        // Made once for each text: many a query is made afresh each time it is used.
        thread_local QHash<QString, std::pair<QString, QStringList>> made;
        auto found = made.constFind(m_sql);
        if (found == made.constEnd()) {
            if (made.size() > 512) // texts with their values written in
                made.clear();
            QStringList names;
            const QString positional = positionalSql(m_sql, names);
            found = made.insert(m_sql, {positional, names});
        }
        m_positional = found->first;
        m_placeholders = found->second;
    }
    QVariantList values;
    values.reserve(m_placeholders.size());
    for (const QString &name : std::as_const(m_placeholders))
        values << m_binds.value(name);
    m_rows.clear();
    m_row = 0;
    m_db.read(
        m_positional, values, [this](const QVariantList &row) { m_rows.append(row); }, m_sql,
        &m_columnNames);
    m_columnIndex.clear();
    for (int i = 0; i < m_columnNames.size(); ++i)
        m_columnIndex.insert(m_columnNames[i], i);
    m_open = true;
}

void Query::close()
{
    m_open = false;
    m_rows.clear();
    m_row = 0;
}

bool Query::next()
{
    if (!m_open || m_row >= m_rows.size())
        return false;
    return ++m_row < m_rows.size();
}

QVariant Query::value(const QString &column) const
{
    if (!onRow())
        return QVariant();
    // The names as the engine gave them are found at once; another case of a letter is looked up.
    const auto known = m_columnIndex.constFind(column);
    qsizetype i = known != m_columnIndex.cend() ? *known : -1;
    if (i < 0)
        for (qsizetype c = 0; c < m_columnNames.size() && i < 0; ++c)
            if (m_columnNames[c].compare(column, Qt::CaseInsensitive) == 0)
                i = c;
    if (i < 0)
        throw StoreError(QStringLiteral("Campo inesistente nella query: %1").arg(column),
                         StoreError::Kind::UnknownField);
    return m_rows[m_row].value(i);
}

double Query::number(const QString &column) const
{
    return value(column).toDouble();
}
int Query::integer(const QString &column) const
{
    return value(column).toInt();
}
QString Query::text(const QString &column) const
{
    return value(column).toString();
}

} // namespace desk::store
