#include "Query.h"

#include "Database.h"
#include "StoreError.h"

#include <QDate>
#include <QSqlError>
#include <QSqlRecord>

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
    m_preparedOn = 0;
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
    // Prepared once and run again with new values, as long as the text and the connection stay
    // the same.
    const quint64 connection = m_db.openConnection();
    if (m_preparedOn != connection) {
        m_query = QSqlQuery(m_db.connection());
        m_query.setForwardOnly(true);
        m_placeholders.clear();
        if (!m_query.prepare(positionalSql(m_sql, m_placeholders)))
            m_db.fail(m_sql, m_query.lastError());
        m_preparedOn = connection;
    }
    for (qsizetype i = 0; i < m_placeholders.size(); ++i)
        m_query.bindValue(int(i), m_binds.value(m_placeholders[i]));
    if (!m_query.exec()) {
        m_preparedOn = 0; // a failed statement is prepared afresh next time
        m_db.fail(m_sql, m_query.lastError());
    }
    m_columns = m_query.record();
    m_columnIndex.clear();
    for (int i = 0; i < m_columns.count(); ++i)
        m_columnIndex.insert(m_columns.fieldName(i), i);
    m_open = true;
    m_query.next();
}

void Query::close()
{
    if (m_open)
        m_query.finish();
    m_open = false;
}

bool Query::next()
{
    return m_open && m_query.next();
}

QVariant Query::value(const QString &column) const
{
    if (!m_open || !m_query.isValid())
        return QVariant();
    // The names as the engine gave them are found at once; another case of a letter is looked up.
    const auto known = m_columnIndex.constFind(column);
    const int i = known != m_columnIndex.cend() ? *known : m_columns.indexOf(column);
    if (i < 0)
        throw StoreError(QStringLiteral("Campo inesistente nella query: %1").arg(column),
                         StoreError::Kind::UnknownField);
    return m_query.value(i);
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
