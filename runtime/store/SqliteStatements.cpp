#include "SqliteStatements.h"

#include <sqlite3.h>

namespace desk::store {

QSqlError engineError(sqlite3 *connection, const QString &what, int code)
{
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(connection)),
                     QSqlError::ConnectionError, QString::number(code));
}

namespace {

// A text as the UTF-8 a SQLite file holds, turned here: quicker than the engine turns UTF-16.
// The short ASCII texts most fields hold go through a buffer of their own.
int bindText(sqlite3_stmt *statement, int position, QStringView text)
{
    char ascii[256];
    if (text.size() <= qsizetype(sizeof ascii)) {
        qsizetype i = 0;
        for (; i < text.size() && text[i].unicode() < 0x80; ++i)
            ascii[i] = char(text[i].unicode());
        if (i == text.size())
            return sqlite3_bind_text(statement, position, ascii, int(i), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()),
                             SQLITE_TRANSIENT);
}

} // namespace

// As the driver binds them: an empty value or a null text is NULL.
int bindValue(sqlite3_stmt *statement, int position, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(value.constData());
        if (text->isNull())
            return sqlite3_bind_null(statement, position);
        return bindText(statement, position, *text);
    }
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()),
                                 SQLITE_TRANSIENT);
    }
    default:
        return bindText(statement, position, value.toString());
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        // As a SQLite file holds it, UTF-8, turned to UTF-16 here: quicker than the engine does.
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

sqlite3_stmt *SqliteStatements::prepared(sqlite3 *connection, const QString &sql, QSqlError *error)
{
    if (connection != m_connection) { // statements belong to the connection that made them
        release();
        m_connection = connection;
    }
    if (sqlite3_stmt *statement = m_statements.value(sql))
        return statement;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v3(connection, text.constData(), int(text.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        *error = engineError(connection, QStringLiteral("Unable to execute statement"), code);
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.insert(sql, statement);
    return statement;
}

bool SqliteStatements::run(sqlite3 *connection, const QString &sql, const QVariantList &values,
                           QSqlError *error)
{
    return read(connection, sql, values, nullptr, error);
}

bool SqliteStatements::read(sqlite3 *connection, const QString &sql, const QVariantList &values,
                            const std::function<void(const QVariantList &)> &takeRow,
                            QSqlError *error, QStringList *columnNames)
{
    if (!connection) {
        *error =
            QSqlError(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError);
        return false;
    }
    sqlite3_stmt *statement = prepared(connection, sql, error);
    if (!statement)
        return false;
    // Reset however the reading ends: a statement left stepping would hold its read on the file.
    struct Reset
    {
        sqlite3_stmt *statement;
        ~Reset() { sqlite3_reset(statement); }
    } const reset{statement};
    // A parameter given no value is NULL, never what the statement's last run bound.
    if (values.size() < sqlite3_bind_parameter_count(statement))
        sqlite3_clear_bindings(statement);
    int code = SQLITE_OK;
    for (int i = 0; i < values.size() && code == SQLITE_OK; ++i)
        code = bindValue(statement, i + 1, values[i]);
    if (columnNames) {
        columnNames->clear();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            columnNames->append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    }
    QVariantList row;
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!takeRow)
                continue; // a write returns no rows; a pragma might
            const int columns = sqlite3_column_count(statement);
            row.resize(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = columnValue(statement, i);
            takeRow(row);
        }
    }
    const bool done = code == SQLITE_DONE;
    if (!done)
        *error = engineError(connection, QStringLiteral("Unable to fetch row"), code);
    return done;
}

void SqliteStatements::release()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    m_connection = nullptr;
}

} // namespace desk::store
