#include "Database.h"

#include "Checkpoints.h"
#include "Formats.h"
#include "StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <limits>
#include <memory>

namespace desk::store {

namespace {

// Kept on the heap and closed with the application object: Qt's own connection registry is
// gone by the time static objects are destroyed.
std::map<QString, std::unique_ptr<Database>> &openDatabases()
{
    static auto *databases = [] {
        qAddPostRoutine(&Database::closeAll);
        return new std::map<QString, std::unique_ptr<Database>>;
    }();
    return *databases;
}

// desk_lower(text): every letter in lower case, as Qt folds it. SQLite's own lower() leaves all
// but the ASCII letters as they are.
void lowerLetters(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void *text = sqlite3_value_text16(arguments[0]);
    const int bytes = sqlite3_value_bytes16(arguments[0]);
    const QString lowered =
        QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar))).toLower();
    sqlite3_result_text16(context, lowered.utf16(), int(lowered.size() * sizeof(QChar)),
                          SQLITE_TRANSIENT);
}

// SQLite's extended result code: the primary code is its low byte.
StoreError::Kind sqliteErrorKind(const QString &nativeCode, const QString &text)
{
    using Kind = StoreError::Kind;
    const int code = nativeCode.toInt();
    switch (code) {
    case 1555: // constraint: primary key
    case 2067: // constraint: unique
    case 1299: // constraint: not null
        return Kind::KeyViolation;
    }
    switch (code & 0xff) {
    case 19: // constraint: check, trigger, foreign key
    case 8:  // read-only database
    case 3:  // access permission denied
        return Kind::WriteRefused;
    case 5: // busy
    case 6: // locked
        return Kind::RecordLocked;
    case 13:
        return Kind::DiskFull;
    case 10: // I/O error
    case 14: // cannot open the file
        return Kind::IoError;
    }
    if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return Kind::TableMissing;
    return Kind::Generic;
}

// PostgreSQL's SQLSTATE.
StoreError::Kind postgresErrorKind(const QString &state)
{
    using Kind = StoreError::Kind;
    const auto is = [&](const char *code) { return state == QLatin1String(code); };
    const auto inClass = [&](const char *prefix) {
        return state.startsWith(QLatin1String(prefix));
    };
    if (is("23505") || is("23502"))
        return Kind::KeyViolation;
    // Integrity constraints, an exception raised by a trigger, missing write rights.
    if (inClass("23") || is("P0001") || is("42501") || is("25006"))
        return Kind::WriteRefused;
    if (is("55P03") || is("40P01"))
        return Kind::RecordLocked;
    if (is("53100"))
        return Kind::DiskFull;
    if (inClass("58"))
        return Kind::IoError;
    if (inClass("08") || is("57P01") || is("57P02") || is("57P03"))
        return Kind::ConnectionLost;
    if (is("42P01"))
        return Kind::TableMissing;
    return Kind::Generic;
}

} // namespace

QString AliasSettings::aliasFile()
{
    const QString fromEnv = qEnvironmentVariable("DESK_ALIASES");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("cashdesk/aliases.ini"));
}

namespace {

// The keys of one group of the alias file, upper-cased: the file is written by hand, and "path"
// means PATH.
QHash<QString, QString> aliasKeys(QSettings &ini, const QString &group)
{
    QHash<QString, QString> keys;
    ini.beginGroup(group);
    for (const QString &key : ini.childKeys())
        keys.insert(key.toUpper(), ini.value(key).toString().trimmed());
    ini.endGroup();
    return keys;
}

// A whole number setting within [low, high]; absent, the fallback.
int numberSetting(const QHash<QString, QString> &keys, const QString &key, int fallback, int low,
                  int high, const QString &alias, const QString &file)
{
    if (!keys.contains(key))
        return fallback;
    bool ok = false;
    const int value = keys.value(key).toInt(&ok);
    if (!ok || value < low || value > high)
        throw StoreError(QStringLiteral("Alias %1 in %2: il valore \"%3\" di %4 non è valido "
                                        "(un numero intero da %5 a %6).")
                             .arg(alias, file, keys.value(key), key)
                             .arg(low)
                             .arg(high));
    return value;
}

} // namespace

AliasSettings AliasSettings::read(const QString &alias)
{
    const QString file = aliasFile();
    if (!QFileInfo::exists(file))
        throw StoreError(QStringLiteral("File degli alias non trovato: %1").arg(file));
    QSettings ini(file, QSettings::IniFormat);
    QString group;
    for (const QString &g : ini.childGroups())
        if (g.compare(alias, Qt::CaseInsensitive) == 0)
            group = g;
    if (group.isEmpty())
        throw StoreError(QStringLiteral("Alias %1 non definito in %2").arg(alias, file));
    const QHash<QString, QString> keys = aliasKeys(ini, group);
    AliasSettings s;
    s.name = alias;
    const QString driver = keys.value(QStringLiteral("DRIVER"), QStringLiteral("sqlite"));
    if (driver.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        s.driver = Driver::Postgres;
    else if (driver.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0)
        throw StoreError(QStringLiteral("Alias %1: motore %2 non previsto").arg(alias, driver));
    s.path = keys.value(QStringLiteral("PATH"));
    s.host = keys.value(QStringLiteral("HOST"), QStringLiteral("localhost"));
    s.port = numberSetting(keys, QStringLiteral("PORT"), s.port, 1, 65535, alias, file);
    s.database = keys.value(QStringLiteral("DATABASE"));
    s.user = keys.value(QStringLiteral("USER"));
    s.lockTimeoutMs = numberSetting(keys, QStringLiteral("LOCKTIMEOUT"), s.lockTimeoutMs, 0,
                                    std::numeric_limits<int>::max(), alias, file);
    // A role name goes into the grants as it is: a plain name only, as the server folds it.
    s.workstationRole = keys.value(QStringLiteral("WORKSTATION_ROLE")).toLower();
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!s.workstationRole.isEmpty() && !plainName.match(s.workstationRole).hasMatch())
        throw StoreError(QStringLiteral("Alias %1 in %2: il nome \"%3\" di WORKSTATION_ROLE non è "
                                        "valido (lettere senza accenti, cifre e _).")
                             .arg(alias, file, s.workstationRole));
    if (s.driver == Driver::Sqlite && s.path.isEmpty())
        throw StoreError(QStringLiteral("Alias %1: manca la cartella (PATH)").arg(alias));
    // Beside the books: in their folder, or beside the alias file for books on a server.
    const QString besideBooks =
        s.driver == Driver::Sqlite ? s.path : QFileInfo(file).absolutePath();
    s.backupFolder =
        keys.value(QStringLiteral("BACKUP"), QDir(besideBooks).filePath(QStringLiteral("copie")));
    s.backupTo = keys.value(QStringLiteral("BACKUP_TO"));
    s.backupPasswordFile = keys.value(QStringLiteral("BACKUP_PASSWORD_FILE"));
    s.backupRecipient = keys.value(QStringLiteral("BACKUP_RECIPIENT"));
    s.backupIdentityFile = keys.value(QStringLiteral("BACKUP_IDENTITY_FILE"));
    s.backupPasswordWritten = keys.contains(QStringLiteral("BACKUP_PASSWORD"));
    return s;
}

int AliasSettings::workstationDesk()
{
    const QString file = aliasFile();
    if (!QFileInfo::exists(file))
        return 0;
    QSettings ini(file, QSettings::IniFormat);
    for (const QString &group : ini.childGroups())
        if (group.compare(QLatin1String(FondoDatLocale), Qt::CaseInsensitive) == 0)
            return numberSetting(aliasKeys(ini, group), QStringLiteral("CASSA"), 0, 1,
                                 std::numeric_limits<int>::max(), group, file);
    return 0;
}

QString AliasSettings::sqliteFile() const
{
    return QDir(path).filePath(name + QLatin1String(".sqlite"));
}

QString AliasSettings::where() const
{
    if (driver == Driver::Sqlite)
        return sqliteFile();
    return QStringLiteral("%1 su %2:%3").arg(database, host).arg(port);
}

Database &Database::of(const QString &alias)
{
    return of(alias, Opening::Existing);
}

Database &Database::create(const QString &alias)
{
    return of(alias, Opening::CreatingMissing);
}

Database &Database::of(const QString &alias, Opening opening)
{
    auto &dbs = openDatabases();
    auto it = dbs.find(alias);
    if (it == dbs.end()) {
        std::unique_ptr<Database> db(new Database(AliasSettings::read(alias), alias, opening));
        it = dbs.emplace(alias, std::move(db)).first;
    }
    return *it->second;
}

void Database::closeAll()
{
    // A program's end: the log it leaves is emptied while the other workstations may still work.
    for (auto &[alias, db] : openDatabases())
        db->checkpoint(0);
    openDatabases().clear();
}

Database *Database::openExtra(const QString &alias, const QString &connectionName)
{
    return new Database(AliasSettings::read(alias), connectionName, Opening::Existing);
}

Database::Database(const AliasSettings &settings, const QString &connectionName, Opening opening)
    : m_settings(settings), m_connectionName(connectionName)
{
    open(opening);
}

Database::~Database()
{
    removeConnection();
}

// A wrong PATH must not leave a folder and empty books behind: only the set-up commands create.
void Database::open(Opening opening)
{
    QSqlDatabase db;
    if (m_settings.driver == Driver::Sqlite) {
        const QString file = m_settings.sqliteFile();
        if (opening == Opening::CreatingMissing) {
            if (!QDir().mkpath(m_settings.path))
                throw StoreError(
                    QStringLiteral("Impossibile creare la cartella %1").arg(m_settings.path));
        } else if (!QFileInfo(m_settings.path).isDir()) {
            throw StoreError(
                QStringLiteral("La cartella %1 dell'alias %2 non esiste: controllare "
                               "PATH nel file degli alias %3. Non è stato creato "
                               "nulla.")
                    .arg(m_settings.path, m_settings.name, AliasSettings::aliasFile()));
        } else if (!QFileInfo::exists(file)) {
            throw StoreError(QStringLiteral("L'archivio %1 non esiste nella cartella %2: crearlo "
                                            "con \"deskadmin init\". Non è stato creato nulla.")
                                 .arg(m_settings.name, m_settings.path));
        }
        if (isBooks())
            m_inUse = BooksInUse::share(file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_settings.lockTimeoutMs));
        // SQLite opens a file it may not write read-only, and stays so: see reopenIfLost().
        m_openedReadOnly = QFileInfo::exists(file) && !QFileInfo(file).isWritable();
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user); // the password comes from libpq's own files
    }
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(
            QStringLiteral("Impossibile aprire l'alias %1: %2").arg(m_settings.name, why));
    }
    m_connection = db;
    m_connectionNumber = ++s_connectionsOpened;
    m_reopenWanted = false;
    configure();
}

// The statements go after their driver, as those that cursors still hold on it do: they are
// then let go without a word to the engine, which a lost connection could not answer anyway and
// which ends them with the session.
void Database::removeConnection()
{
    m_direct.release(); // before the engine closes the file, which it would not with them alive
    const auto statements = std::move(m_kept);
    m_kept.clear();
    m_knownTables.clear();
    m_knownFunctions.clear();
    if (m_connection.isOpen())
        m_connection.close();
    m_connection = QSqlDatabase(); // no copy of it may be left when it is removed
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::reopenIfLost()
{
    if (m_transactionDepth > 0)
        return;
    // Books read-only at start are opened again once the file may be written: the connection
    // SQLite made would refuse every write for ever.
    if (!m_reopenWanted && !(m_openedReadOnly && QFileInfo(m_settings.sqliteFile()).isWritable()))
        return;
    removeConnection();
    try {
        open(Opening::Existing);
    } catch (const StoreError &e) {
        m_reopenWanted = true;
        if (m_settings.driver == Driver::Postgres)
            throw StoreError(QStringLiteral("Collegamento con l'archivio %1 perso: nulla è stato "
                                            "scritto. Riprovare tra poco.\n%2")
                                 .arg(m_settings.name, e.message()),
                             StoreError::Kind::ConnectionLost);
        throw;
    }
}

void Database::configure()
{
    if (m_settings.driver == Driver::Sqlite) {
        if (isBooks()) {
            QSqlDatabase db = handle();
            const QString refused = turnOffAutomaticCheckpoints(db);
            if (!refused.isEmpty())
                throw StoreError(QStringLiteral("Impossibile aprire l'alias %1: %2")
                                     .arg(m_settings.name, refused));
        }
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // The books need every commit on disk; the work tables are scratch rebuilt at start.
        exec(isBooks() ? QStringLiteral("PRAGMA synchronous=FULL")
                       : QStringLiteral("PRAGMA synchronous=OFF"));
        exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(m_settings.lockTimeoutMs));
        // The engine's own 2 MB of pages is less than a day's rows and their index paths once
        // the books pass a few hundred MB: each report would read them from the system again.
        if (isBooks())
            exec(QStringLiteral("PRAGMA cache_size=-32768"));
        if (sqlite3_create_function_v2(sqliteHandle(), "desk_lower", 1,
                                       SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, lowerLetters, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw StoreError(
                QStringLiteral("Impossibile preparare l'alias %1: %2")
                    .arg(m_settings.name, QString::fromUtf8(sqlite3_errmsg(sqliteHandle()))));
    } else {
        exec(QStringLiteral("SET lock_timeout = %1").arg(m_settings.lockTimeoutMs));
        exec(QStringLiteral("SET client_min_messages = warning"));
    }
}

void Database::checkpoint(qint64 atLeast)
{
    if (m_settings.driver != Driver::Sqlite || !isBooks() || m_transactionDepth > 0 ||
        !handle().isOpen())
        return;
    const QFileInfo log(m_settings.sqliteFile() + QStringLiteral("-wal"));
    if (log.size() > 0 && log.size() >= atLeast)
        checkpointLog(sqliteHandle());
}

bool Database::isBooks() const
{
    return m_settings.name.compare(QLatin1String(FondoDat), Qt::CaseInsensitive) == 0;
}

QSqlDatabase Database::handle() const
{
    return m_connection;
}

sqlite3 *Database::sqliteHandle() const
{
    const QVariant driverHandle = handle().driver()->handle();
    return driverHandle.isValid() ? *static_cast<sqlite3 *const *>(driverHandle.constData())
                                  : nullptr;
}

QSqlDatabase Database::connection()
{
    reopenIfLost();
    return handle();
}

quint64 Database::openConnection()
{
    reopenIfLost();
    return m_connectionNumber;
}

bool Database::tableExists(const QString &table)
{
    // Known in the spelling asked for, or in lower case: most callers spell a name one way.
    if (m_knownTables.contains(table))
        return true;
    const QString key = table.toLower();
    if (m_knownTables.contains(key)) {
        m_knownTables.insert(table);
        return true;
    }
    QSqlQuery q(connection());
    if (m_settings.driver == Driver::Sqlite)
        q.prepare(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"));
    else
        q.prepare(
            QStringLiteral("SELECT 1 FROM information_schema.tables "
                           "WHERE table_schema = current_schema() AND table_name = lower(?)"));
    q.addBindValue(table);
    if (!q.exec())
        fail(QStringLiteral("Lettura dello schema"), q.lastError());
    if (!q.next())
        return false;
    m_knownTables.insert(key);
    m_knownTables.insert(table);
    return true;
}

void Database::requireTable(const QString &table)
{
    if (!tableExists(table))
        throw StoreError(
            QStringLiteral("Tabella inesistente: %1 (alias %2)").arg(table, m_settings.name),
            StoreError::Kind::TableMissing);
}

bool Database::functionExists(const QString &function)
{
    if (m_settings.driver != Driver::Postgres)
        return false;
    reopenIfLost();
    const QString key = function.toLower();
    const auto known = m_knownFunctions.find(key);
    if (known != m_knownFunctions.end())
        return known->second;
    QSqlQuery q(handle());
    q.prepare(
        QStringLiteral("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                       "p.pronamespace WHERE n.nspname = current_schema() AND p.proname = ?"));
    q.addBindValue(key);
    if (!q.exec())
        fail(QStringLiteral("Lettura dello schema"), q.lastError());
    return m_knownFunctions[key] = q.next();
}

void Database::exec(const QString &sql)
{
    // A table dropped or renamed here is no longer known to exist; a statement failing on a
    // table dropped elsewhere still reports it missing.
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (verb == QLatin1String("DROP") || verb == QLatin1String("ALTER"))
        m_knownTables.clear();
    beforeStatement();
    QSqlQuery q(connection());
    const bool done = q.exec(sql);
    touch(); // it may have changed rows
    if (!done)
        fail(sql, q.lastError());
}

int Database::write(const QString &sql, const QVariantList &storedValues, const QString &what,
                    const RowTaker &takeRow)
{
    const int changed = run(sql, storedValues, what.isEmpty() ? sql : what, takeRow);
    touch();
    return changed;
}

int Database::writeCommitting(const QString &sql, const QVariantList &storedValues,
                              const QString &what, const RowTaker &takeRow)
{
    const bool commits = !inTransaction();
    int changed = 0;
    QSqlError error;
    const bool done = runStatement(sql, storedValues, takeRow, &changed, &error);
    touch();
    if (commits)
        commitAnswered(done, what, error);
    else if (!done)
        fail(what, error);
    return changed;
}

int Database::run(const QString &sql, const QVariantList &storedValues, const QString &what,
                  const RowTaker &takeRow)
{
    int changed = 0;
    QSqlError error;
    if (!runStatement(sql, storedValues, takeRow, &changed, &error))
        fail(what, error);
    return changed;
}

bool Database::runStatement(const QString &sql, const QVariantList &storedValues,
                            const RowTaker &takeRow, int *changed, QSqlError *error)
{
    if (driver() == Driver::Sqlite) {
        beforeStatement();
        reopenIfLost(); // the statements of a lost connection go with it
        if (!m_direct.read(sqliteHandle(), sql, storedValues, takeRow, error))
            return false;
        *changed = sqlite3_changes(sqliteHandle());
        return true;
    }
    // Prepared first: the hook stands where the statement is sent.
    QSqlQuery &q = kept(sql);
    beforeStatement();
    for (int i = 0; i < storedValues.size(); ++i)
        q.bindValue(i, storedValues[i]);
    const bool done = q.exec();
    *error = q.lastError();
    *changed = done ? q.numRowsAffected() : 0;
    // Read whole first, so the answer is taken before a row's reader runs anything.
    QList<QVariantList> rows;
    if (done && takeRow && q.isSelect()) {
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = q.value(i);
            rows.append(std::move(row));
        }
    }
    q.finish();
    for (const QVariantList &row : std::as_const(rows))
        takeRow(row);
    return done;
}

// BEGIN, COMMIT and the snapshots' ends: kept prepared on SQLite, so they are compiled once per
// connection. PostgreSQL prepares neither BEGIN nor COMMIT, and runs each in one round trip
// anyway.
void Database::control(const QString &sql)
{
    if (driver() == Driver::Sqlite)
        run(sql, {}, sql);
    else
        exec(sql);
}

void Database::read(const QString &sql, const QVariantList &storedValues, const RowTaker &takeRow,
                    const QString &what, QStringList *columnNames)
{
    reopenIfLost();
    const QString &named = what.isEmpty() ? sql : what;
    if (driver() == Driver::Sqlite) {
        QSqlError error;
        if (!m_direct.read(sqliteHandle(), sql, storedValues, takeRow, &error, columnNames))
            fail(named, error);
        return;
    }
    QSqlQuery &q = kept(sql);
    for (int i = 0; i < storedValues.size(); ++i)
        q.bindValue(i, storedValues[i]);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        fail(named, error);
    }
    const QSqlRecord columns = q.record();
    if (columnNames) {
        columnNames->clear();
        for (int i = 0; i < columns.count(); ++i)
            columnNames->append(columns.fieldName(i));
    }
    // Read whole first: a row's reader may run statements of its own on the connection.
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row(columns.count());
        for (int i = 0; i < columns.count(); ++i)
            row[i] = q.value(i);
        rows.append(std::move(row));
    }
    q.finish();
    for (const QVariantList &row : std::as_const(rows))
        takeRow(row);
}

QVariantList Database::readRow(const QString &sql, const QVariantList &storedValues,
                               const QString &what)
{
    QVariantList first;
    bool taken = false;
    read(
        sql, storedValues,
        [&](const QVariantList &row) {
            if (!taken)
                first = row;
            taken = true;
        },
        what);
    return first;
}

QSqlQuery &Database::kept(const QString &sql)
{
    reopenIfLost(); // the statements of a lost connection go with it
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        auto q = std::make_unique<QSqlQuery>(handle());
        // Every row is read at once anyway: the server's whole answer taken as one result, not
        // row by row as the driver takes a forward-only query's, each row a result of its own.
        q->setForwardOnly(false);
        if (!q->prepare(sql))
            fail(sql, q->lastError());
        it = m_kept.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

QString Database::columnType(const FieldDef &f) const
{
    const bool pg = m_settings.driver == Driver::Postgres;
    switch (f.type) {
    case FieldType::Text:
        if (pg)
            return f.size > 0 ? QStringLiteral("varchar(%1)").arg(f.size) : QStringLiteral("text");
        return QStringLiteral("TEXT");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case FieldType::Float:
        return pg ? QStringLiteral("double precision") : QStringLiteral("REAL");
    case FieldType::Date:
        return pg ? QStringLiteral("date") : QStringLiteral("TEXT");
    case FieldType::Time:
        return pg ? QStringLiteral("time") : QStringLiteral("TEXT");
    case FieldType::Logical:
        return pg ? QStringLiteral("boolean") : QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}

QVariant Database::toStored(const FieldDef &f, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool pg = m_settings.driver == Driver::Postgres;
    switch (f.type) {
    case FieldType::Text: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return pg ? QVariant(v.toDate()) : QVariant(isoDateText(v.toDate()));
    case FieldType::Time:
        return pg ? QVariant(v.toTime()) : QVariant(clockTimeText(v.toTime()));
    case FieldType::Logical:
        return pg ? QVariant(v.toBool()) : QVariant(v.toBool() ? 1 : 0);
    }
    return v;
}

QVariant Database::fromStored(const FieldDef &f, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (f.type) {
    case FieldType::Text:
        return v.toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return v.typeId() == QMetaType::QDate
                   ? v
                   : QVariant(QDate::fromString(v.toString(), Qt::ISODate));
    case FieldType::Time:
        return v.typeId() == QMetaType::QTime
                   ? v
                   : QVariant(QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss")));
    case FieldType::Logical:
        return v.toBool();
    }
    return v;
}

void Database::fail(const QString &what, const QSqlError &error) const
{
    using Kind = StoreError::Kind;
    const QString text = error.text().trimmed();
    // The engine's own words, without the driver's suffix ("Unable to fetch row").
    const QString engineText =
        error.databaseText().trimmed().isEmpty() ? text : error.databaseText().trimmed();
    const QString &alias = m_settings.name;
    // The SQLite driver reports every failed statement as a connection error: the kind comes
    // from the engine's own code, the connection counts as lost only when it is really closed.
    const bool sqlite = m_settings.driver == Driver::Sqlite;
    const Kind kind = !handle().isOpen() ? Kind::ConnectionLost
                      : sqlite           ? sqliteErrorKind(error.nativeErrorCode(), text)
                                         : postgresErrorKind(error.nativeErrorCode());
    // SQLite keeps refusing writes on a connection opened while the file was read-only, even
    // once it is writable again: such a connection is made afresh, like a lost one.
    const bool readOnly = sqlite && (error.nativeErrorCode().toInt() & 0xff) == 8;
    if (kind == Kind::ConnectionLost || readOnly)
        m_reopenWanted = true;
    if (readOnly)
        throw StoreError(QStringLiteral("L'archivio %1 è in sola lettura: nulla è stato scritto. "
                                        "Riprovare quando l'archivio sarà di nuovo scrivibile "
                                        "(%2).")
                             .arg(alias, m_settings.sqliteFile()),
                         Kind::WriteRefused);
    switch (kind) {
    case Kind::KeyViolation:
        throw StoreError(
            QStringLiteral("Violazione di chiave: il record esiste già o manca un campo "
                           "della chiave (%1).")
                .arg(text),
            kind);
    case Kind::RecordLocked:
        throw StoreError(QStringLiteral("L'archivio %1 è occupato da un'altra postazione, che sta "
                                        "registrando: nulla è stato scritto. Riprovare tra poco.")
                             .arg(alias),
                         kind);
    case Kind::TableMissing:
        throw StoreError(QStringLiteral("Tabella inesistente (%1).").arg(text), kind);
    case Kind::WriteRefused:
        throw StoreError(QStringLiteral("L'archivio %1 ha rifiutato la scrittura (%2): %3")
                             .arg(alias, what, engineText),
                         kind);
    case Kind::DiskFull:
        throw StoreError(QStringLiteral("Disco pieno: l'archivio %1 non può scrivere (%2). "
                                        "Liberare spazio sul disco e riprovare.")
                             .arg(alias, what),
                         kind);
    case Kind::IoError:
        throw StoreError(QStringLiteral("Errore di lettura o scrittura sul disco dell'archivio %1 "
                                        "(%2): %3")
                             .arg(alias, what, engineText),
                         kind);
    case Kind::ConnectionLost:
        throw StoreError(
            QStringLiteral("Collegamento con l'archivio %1 perso: nulla è stato "
                           "scritto. Riprovare tra poco.\n(%2)")
                .arg(alias, text.isEmpty() ? QStringLiteral("connessione chiusa") : text),
            kind);
    default:
        throw StoreError(QStringLiteral("Errore dell'archivio %1: %2\n%3").arg(alias, text, what));
    }
}

StoreError Database::lostCommit(const QString &detail) const
{
    m_reopenWanted = true;
    return StoreError(QStringLiteral("Collegamento con l'archivio %1 perso mentre la registrazione "
                                     "veniva scritta: non è stato possibile sapere se è stata "
                                     "scritta. Riprovare tra poco: se è stata scritta non lo sarà "
                                     "una seconda volta.\n(%2)")
                          .arg(m_settings.name, detail),
                      StoreError::Kind::CommitUnknown);
}

void Database::reachAgain()
{
    for (int attempt = 1;; ++attempt) {
        try {
            openConnection();
            return;
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::ConnectionLost || attempt == 10)
                throw;
            QThread::msleep(500);
        }
    }
}

void Database::commitAnswered(bool done, const QString &what, const QSqlError &error)
{
    if (done) {
        if (s_commitHook && s_commitHook(*this))
            throw lostCommit(QStringLiteral("risposta persa"));
        return;
    }
    try {
        fail(what, error);
    } catch (const StoreError &e) {
        if (e.kind() != StoreError::Kind::ConnectionLost)
            throw;
        throw lostCommit(error.text().trimmed());
    }
}

// A connection the server dropped while it sat idle (a restart) tells so only at its next
// statement. When that is the BEGIN, nothing of the transaction is written yet: the connection is
// opened again and the transaction begun on the new one.
void Database::begin()
{
    const QString sql =
        driver() == Driver::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    try {
        control(sql);
    } catch (const StoreError &e) {
        if (e.kind() != StoreError::Kind::ConnectionLost)
            throw;
        control(sql);
    }
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_outer = db.m_transactionDepth == 0;
    if (m_outer)
        db.begin();
    ++db.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    --m_db.m_transactionDepth;
    m_db.touch();
    // On the connection as it is: a lost one is not opened again just to roll back, the engine
    // has dropped its transaction already.
    if (m_outer && m_db.handle().isOpen()) {
        QSqlQuery q(m_db.handle());
        q.exec(QStringLiteral("ROLLBACK")); // nothing more can be done if even this fails
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_outer) {
        const QString sql = QStringLiteral("COMMIT");
        try {
            m_db.control(sql);
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::ConnectionLost)
                throw;
            throw m_db.lostCommit(e.message());
        }
        m_db.commitAnswered(true, sql, QSqlError());
    }
    m_done = true;
    --m_db.m_transactionDepth;
    if (m_outer)
        m_db.checkpoint(CheckpointLogBytes);
}

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    if (db.inTransaction() || db.m_snapshotDepth > 0) {
        m_joined = true;
        return;
    }
    db.control(db.driver() == Driver::Sqlite
                   ? QStringLiteral("BEGIN")
                   : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    m_begun = true;
    ++db.m_snapshotDepth;
    if (db.driver() == Driver::Sqlite) // a deferred transaction takes its snapshot at its read
        db.control(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_begun)
        return;
    --m_db.m_snapshotDepth;
    try {
        m_db.control(QStringLiteral("COMMIT")); // nothing was written: this only lets go
    } catch (const StoreError &) {
        // The connection went meanwhile: the engine has let go with it.
    }
}

} // namespace desk::store

namespace desk::store {

namespace {

// A value of the statement as the PostgreSQL cursor's text takes it: quoted by the driver.
QString literal(const QSqlDriver &driver, const QVariant &value)
{
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    return driver.formatValue(field);
}

constexpr int Batch = 5000;

} // namespace

RowStream::RowStream(Database &db, const QString &sql, const QVariantList &values,
                     const QString &what, Fetch fetch)
    : m_db(db), m_what(what)
{
    if (db.driver() == Driver::Sqlite) {
        db.reopenIfLost();
        sqlite3 *connection = db.sqliteHandle();
        const QByteArray text = sql.toUtf8();
        int code = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &m_statement,
                                      nullptr);
        for (int i = 0; i < values.size() && code == SQLITE_OK; ++i)
            code = bindValue(m_statement, i + 1, values[i]);
        if (code != SQLITE_OK)
            db.fail(what,
                    engineError(connection, QStringLiteral("Unable to execute statement"), code));
        return;
    }
    if (fetch == Fetch::AtOnce) {
        db.read(
            sql, values, [this](const QVariantList &row) { m_batch.append(row); }, what);
        m_exhausted = true;
        return;
    }
    // A cursor takes no bound values: each goes in the text as the driver quotes it.
    QString declared = sql;
    const QSqlDatabase connection = db.connection();
    for (const QVariant &value : values)
        declared.replace(declared.indexOf(QLatin1Char('?')), 1,
                         literal(*connection.driver(), value));
    static quint64 cursors = 0;
    m_cursor = QStringLiteral("desk_scan_%1").arg(++cursors);
    db.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(m_cursor, declared));
}

RowStream::~RowStream()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    if (!m_cursor.isEmpty() && m_db.handle().isOpen()) {
        QSqlQuery q(m_db.handle());
        q.exec(QStringLiteral("CLOSE %1").arg(m_cursor)); // gone with its transaction otherwise
    }
}

void RowStream::fetch()
{
    m_batch.clear();
    m_next = 0;
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(Batch).arg(m_cursor);
    if (!q.exec(sql))
        m_db.fail(m_what, q.lastError());
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        m_batch.append(std::move(row));
    }
    m_exhausted = m_batch.size() < Batch;
}

bool RowStream::next()
{
    if (m_statement) {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_DONE)
            return false;
        if (code != SQLITE_ROW)
            m_db.fail(m_what, engineError(m_db.sqliteHandle(),
                                          QStringLiteral("Unable to fetch row"), code));
        // Valid until the next step, read by this connection's thread alone.
        m_values.resize(sqlite3_column_count(m_statement));
        for (size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = sqlite3_column_value(m_statement, int(i));
        return true;
    }
    if (m_next == m_batch.size()) {
        if (m_exhausted)
            return false;
        fetch();
        if (m_batch.isEmpty())
            return false;
    }
    m_row = std::move(m_batch[m_next++]);
    return true;
}

QVariant RowStream::value(int column) const
{
    return m_statement ? columnValue(m_statement, column) : m_row[column];
}

QVariantList RowStream::row() const
{
    if (!m_statement)
        return m_row;
    QVariantList row(sqlite3_column_count(m_statement));
    for (int i = 0; i < row.size(); ++i)
        row[i] = columnValue(m_statement, i);
    return row;
}

RowStream::Kind RowStream::kind(int column) const
{
    if (m_statement) {
        switch (sqlite3_value_type(m_values[column])) {
        case SQLITE_NULL:
            return Kind::Null;
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_TEXT:
            return Kind::Text;
        default:
            return Kind::Other;
        }
    }
    const QVariant &value = m_row[column];
    if (!value.isValid() || value.isNull())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

qint64 RowStream::integer(int column) const
{
    return m_statement ? sqlite3_value_int64(m_values[column]) : m_row[column].toLongLong();
}

double RowStream::real(int column) const
{
    return m_statement ? sqlite3_value_double(m_values[column]) : m_row[column].toDouble();
}

QByteArrayView RowStream::text(int column) const
{
    if (m_statement) {
        // The text first, then its length: the engine's order for a value it may convert.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(m_values[column]));
        return QByteArrayView(bytes, sqlite3_value_bytes(m_values[column]));
    }
    if (m_texts.size() <= size_t(column))
        m_texts.resize(column + 1);
    m_texts[column] = m_row[column].toString().toUtf8();
    return m_texts[column];
}

QString RowStream::string(int column) const
{
    if (m_statement)
        return QString::fromUtf8(text(column));
    return m_row[column].toString();
}

} // namespace desk::store
