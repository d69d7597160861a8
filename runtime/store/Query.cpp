#include "Query.h"

#include "Database.h"
#include "StoreError.h"

#include <QDate>
#include <QSqlError>
#include <QSqlRecord>

namespace desk::store {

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
        if (!m_query.prepare(m_sql))
            m_db.fail(m_sql, m_query.lastError());
        m_preparedOn = connection;
    }
    for (auto it = m_binds.cbegin(); it != m_binds.cend(); ++it)
        m_query.bindValue(it.key(), it.value());
    if (!m_query.exec()) {
        m_preparedOn = 0; // a failed statement is prepared afresh next time
        m_db.fail(m_sql, m_query.lastError());
    }
    m_columns = m_query.record();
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
    const int i = m_columns.indexOf(column);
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
