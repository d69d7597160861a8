#include "SeparateConnection.h"

#include "Checkpoints.h"
#include "Database.h"
#include "StoreError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace desk::store {

void SeparateConnection::with(const QString &driver,
                              const std::function<void(QSqlDatabase &)> &configure, const Use &use)
{
    const QString name = QStringLiteral("desk-separate");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                SeparateConnection connection(db);
                use(connection);
            } catch (const StoreError &e) {
                failure = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw StoreError(failure);
}

void SeparateConnection::withSqliteFile(const QString &file, const Use &use, bool readOnly)
{
    with(
        QStringLiteral("QSQLITE"),
        [&](QSqlDatabase &db) {
            db.setDatabaseName(file);
            if (readOnly)
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        },
        [&](SeparateConnection &connection) {
            // A copy of the books is books too: it checkpoints only when the suite says so.
            const QString refused = turnOffAutomaticCheckpoints(connection.m_db);
            if (!refused.isEmpty())
                throw StoreError(refused);
            use(connection);
        });
}

void SeparateConnection::withPostgres(const AliasSettings &books, const QString &database,
                                      const Use &use)
{
    with(
        QStringLiteral("QPSQL"),
        [&](QSqlDatabase &db) {
            db.setHostName(books.host);
            db.setPort(books.port);
            db.setDatabaseName(database);
            db.setUserName(books.user);
        },
        use);
}

void SeparateConnection::exec(const QString &sql)
{
    rows(sql);
}

QList<QVariantList> SeparateConnection::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const bool done = values.isEmpty() ? q.exec(sql) : [&] {
        if (!q.prepare(sql))
            return false;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    }();
    if (!done)
        throw StoreError(q.lastError().databaseText());
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        rows.append(std::move(row));
    }
    return rows;
}

QStringList SeparateConnection::tables() const
{
    return m_db.tables();
}

QString SeparateConnection::quotedName(const QString &name) const
{
    return m_db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

} // namespace desk::store
