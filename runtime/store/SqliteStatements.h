#pragma once

#include <QHash>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace desk::store {

// What the statements below share with a statement stepped by its reader (RowStream): a value
// bound as run() binds it, a column's value as read() hands it over, the engine's error as the
// driver would give it.
int bindValue(sqlite3_stmt *statement, int position, const QVariant &value);
QVariant columnValue(sqlite3_stmt *statement, int column);
QSqlError engineError(sqlite3 *connection, const QString &what, int code);

// The statements a posting runs every time (its inserts, BEGIN and COMMIT, emptying a work
// table, the cursors' reads of the work tables), prepared once on a SQLite connection and run
// straight on the engine: the stored values are bound as they are, and rows read without the
// driver's description of every column at every run. They must be let go before the
// connection closes (release()), or the engine keeps the file open.
class SqliteStatements
{
public:
    SqliteStatements() = default;
    ~SqliteStatements() { release(); }
    SqliteStatements(const SqliteStatements &) = delete;
    SqliteStatements &operator=(const SqliteStatements &) = delete;

    // Runs sql on the connection with the values bound in order. On failure returns false and
    // fills error as the driver would, the engine's code its native code.
    bool run(sqlite3 *connection, const QString &sql, const QVariantList &values, QSqlError *error);
    // As run(), handing each row's values to takeRow in the order selected: integers as
    // qlonglong, reals as double, texts as QString, NULL as an empty QVariant.
    // columnNames, when given, gets the names of the columns selected.
    bool read(sqlite3 *connection, const QString &sql, const QVariantList &values,
              const std::function<void(const QVariantList &)> &takeRow, QSqlError *error,
              QStringList *columnNames = nullptr);
    void release();

private:
    sqlite3_stmt *prepared(sqlite3 *connection, const QString &sql, QSqlError *error);

    sqlite3 *m_connection = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
};

} // namespace desk::store
