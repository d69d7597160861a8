#pragma once

#include "BooksInUse.h"
#include "Schema.h"
#include "SqliteStatements.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
struct sqlite3_value;

namespace desk::store {

class StoreError;

inline constexpr auto FondoDat = "FondoDat";
inline constexpr auto FondoDatLocale = "FondoDatLocale";

enum class Driver { Sqlite, Postgres };

// Settings of one alias from the alias file (INI, one group per alias).
struct AliasSettings
{
    QString name;
    Driver driver = Driver::Sqlite;
    QString path; // sqlite: folder holding <name>.sqlite
    QString host;
    int port = 5432;
    QString database;
    QString user;
    int lockTimeoutMs = 5000; // how long a write waits for a record held by another workstation
    QString backupFolder;     // where the copies of the books go (BACKUP): beside the books
    // PostgreSQL: the role the workstations' programs log in as (WORKSTATION_ROLE), which
    // deskadmin init lets read the books and post through their functions only; lower case.
    QString workstationRole;
    // Copies away from the office (BackupDestination): where the daily copy goes too
    // (BACKUP_TO), the file holding a restic repository's password (BACKUP_PASSWORD_FILE), the
    // age public key copies to a folder are encrypted to (BACKUP_RECIPIENT) and the private key
    // that reads them (BACKUP_IDENTITY_FILE).
    QString backupTo;
    QString backupPasswordFile;
    QString backupRecipient;
    QString backupIdentityFile;
    bool backupPasswordWritten = false; // a BACKUP_PASSWORD key: the password itself, refused

    // The file named by DESK_ALIASES, else aliases.ini in the per-user configuration folder.
    static QString aliasFile();
    // Reads the alias, its keys without regard to case; throws StoreError when the file or the
    // alias is missing, or a setting is wrong (naming the setting).
    static AliasSettings read(const QString &alias);
    // The desk this workstation operates: CASSA in the FondoDatLocale group of the alias file, 0
    // when the file names none (the agency record's desk holds). A CASSA that is no whole number
    // throws StoreError naming the setting; whether the agency has that desk is not looked at here.
    static int workstationDesk();
    // The database file of a SQLite alias: <PATH>/<alias>.sqlite.
    QString sqliteFile() const;
    // The name of the books for the operator: the SQLite file, or the PostgreSQL database.
    QString where() const;
};

// One open connection per alias. The connection lives until closeAll().
//
// A connection the engine dropped (a server restart), or books that were read-only when opened,
// are opened again by the next action once no transaction is open: a transaction never goes on
// over a new connection, so a posting is written whole or not at all. Statements kept on the old
// connection are prepared afresh; cursors and queries see that from connectionNumber().
class Database
{
public:
    // Opens the books of an alias that exist: a SQLite folder or database file that is not there
    // is an error and nothing is created.
    static Database &of(const QString &alias);
    // As of(), creating the SQLite folder and database file when missing: for the set-up
    // commands and the tests' own aliases.
    static Database &create(const QString &alias);
    static void closeAll();

    // A second, independent connection to the same alias (tests, diagnostics). Caller owns it.
    static Database *openExtra(const QString &alias, const QString &connectionName);
    ~Database();

    const AliasSettings &settings() const { return m_settings; }
    Driver driver() const { return m_settings.driver; }
    // The folder of the alias (its PATH setting).
    QString folder() const { return m_settings.path; }
    bool tableExists(const QString &table);
    // Throws the store's "table missing" StoreError when the table is not in these books.
    void requireTable(const QString &table);
    // A function of PostgreSQL books (never on SQLite), looked up once per connection.
    bool functionExists(const QString &function);

    // How statements reach the engine. Each call throws StoreError in the operator's words
    // (fail()), naming what was run; values are stored values (toStored()), bound in order.
    //
    // exec: a statement without values or rows, run once: the schema, the engine's settings.
    void exec(const QString &sql);
    // write: a statement that writes (or calls the books' posting function), prepared once on
    // this connection and kept while it is open; on SQLite it runs straight on the engine. The
    // statement hook runs first and the write is marked (generation()). The rows it gives back
    // (RETURNING, a function's result) go to takeRow. Returns the rows it changed.
    using RowTaker = std::function<void(const QVariantList &)>;
    int write(const QString &sql, const QVariantList &storedValues = {},
              const QString &what = QString(), const RowTaker &takeRow = nullptr);
    // As write(), for a statement that commits as it ends when no transaction is open (the
    // books' posting function): its answer is then a commit's (commitAnswered()).
    int writeCommitting(const QString &sql, const QVariantList &storedValues, const QString &what,
                        const RowTaker &takeRow = nullptr);
    // read: a statement that reads, kept as write() keeps it; each row's values go to takeRow in
    // the order selected (on SQLite integers as qlonglong, reals as double, texts as QString;
    // NULL as an empty QVariant), columnNames (when given) gets the columns' names. The whole
    // result is read before it returns, so nothing is held on the books afterwards.
    void read(const QString &sql, const QVariantList &storedValues, const RowTaker &takeRow,
              const QString &what = QString(), QStringList *columnNames = nullptr);
    // The first row read, or an empty list when the statement reads none.
    QVariantList readRow(const QString &sql, const QVariantList &storedValues = {},
                         const QString &what = QString());
    // The rows of a long scan, read as they are asked for: RowStream below.
    //
    // The connection itself, for the cursors of Table and for the tests' and benchmarks' own
    // statements (bare baselines, checks of the tables); the programs run none on it.
    QSqlDatabase connection();
    // Opens a lost connection again as connection() does, and tells which connection the
    // statements run on: a statement prepared under another number is stale.
    quint64 openConnection();

    bool inTransaction() const { return m_transactionDepth > 0; }
    // SQLite books: empties the write-ahead log in the mode that holds the writer lock
    // (Checkpoints.h) when it has grown to atLeast bytes (0: whatever it holds), outside a
    // transaction; a log the other connections keep busy is left for the next time.
    void checkpoint(qint64 atLeast);
    // Bumped by every statement through this connection that may change rows (and by a
    // rollback), so cursors know when cached counts are stale and a read kept (KeptRead) when to
    // read again.
    quint64 generation() const { return m_generation; }

    // Column declaration of one field for this engine ("VARCHAR(30)", "double precision", ...).
    QString columnType(const FieldDef &field) const;
    // Conversions between the engine's stored form and the field's value.
    QVariant toStored(const FieldDef &field, const QVariant &value) const;
    QVariant fromStored(const FieldDef &field, const QVariant &stored) const;

    // Translates an engine error into a StoreError with the operator's wording. A lost
    // connection, or a write refused because the books were opened read-only, has the connection
    // opened again by the next action.
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;

    // The answer to a statement that commits (COMMIT, or a writing statement run outside any
    // transaction): done, or the error it failed with. A connection lost on the way is a
    // StoreError of kind CommitUnknown, since the engine may have committed before the answer
    // was lost. Throws StoreError.
    void commitAnswered(bool done, const QString &what, const QSqlError &error);

    // After a commit whose answer was lost: the connection opened again, waiting a little for a
    // server that restarts. Throws StoreError when the books stay out of reach.
    void reachAgain();

    // Called once the engine has answered a statement that commits, before the answer is taken:
    // a test that returns true has dropped the connection meanwhile, and the answer is lost with
    // it. Unset in the programs.
    using CommitHook = bool (*)(Database &db);
    static void setCommitHook(CommitHook hook) { s_commitHook = hook; }

    // Called before every statement that writes or ends a transaction, so a crash test can stop
    // a process at any point of a posting. Unset in the programs.
    using StatementHook = void (*)(const Database &db);
    static void setStatementHook(StatementHook hook) { s_statementHook = hook; }

private:
    friend class Table; // its cursors' own statements run the hook and mark their writes
    friend class Transaction;
    friend class ReadSnapshot;
    friend class RowStream;
    enum class Opening { Existing, CreatingMissing };
    static Database &of(const QString &alias, Opening opening);
    Database(const AliasSettings &settings, const QString &connectionName, Opening opening);
    void open(Opening opening);
    void removeConnection();
    void reopenIfLost();
    void begin();
    // write() without the mark: BEGIN, COMMIT and the snapshots' ends, which change nothing.
    int run(const QString &sql, const QVariantList &storedValues, const QString &what,
            const RowTaker &takeRow = nullptr);
    // The statement run, the hook first: false with the engine's error when it failed.
    bool runStatement(const QString &sql, const QVariantList &storedValues, const RowTaker &takeRow,
                      int *changed, QSqlError *error);
    void control(const QString &sql);
    // A statement kept prepared through the driver (PostgreSQL).
    QSqlQuery &kept(const QString &sql);
    void beforeStatement() const
    {
        if (s_statementHook)
            s_statementHook(*this);
    }
    void touch() { ++m_generation; }
    void configure();
    bool isBooks() const; // the shared books (FondoDat), not a workstation's own tables
    StoreError lostCommit(const QString &detail) const; // and the connection to open again
    // The connection as it is, never opened again here (errors, rollback).
    QSqlDatabase handle() const;
    sqlite3 *sqliteHandle() const; // the engine's own connection under the driver

    static inline StatementHook s_statementHook = nullptr;
    static inline CommitHook s_commitHook = nullptr;
    static inline quint64 s_connectionsOpened = 0;

    AliasSettings m_settings;
    QString m_connectionName;
    // The driver's connection as opened, kept: looking it up by name takes a global lock at
    // every statement.
    QSqlDatabase m_connection;
    int m_transactionDepth = 0;
    int m_snapshotDepth = 0; // ReadSnapshots open: one begun, the others joined
    quint64 m_generation = 0;
    quint64 m_connectionNumber = 0;
    mutable bool m_reopenWanted = false; // lost, or refused a write as read-only
    bool m_openedReadOnly = false;       // SQLite books not writable when opened
    mutable QSet<QString> m_knownTables; // names seen to exist, lower-case and as asked for
    std::map<QString, bool> m_knownFunctions;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_kept;
    SqliteStatements m_direct; // SQLite: what write(), read() and control() run
    BooksInUse::Hold m_inUse;  // SQLite: held while the connection lives
};

// A write transaction: rolled back when destroyed uncommitted. Nesting joins the outer one.
// On SQLite the lock is taken at once (BEGIN IMMEDIATE), so a counter read inside is the value
// under the lock.
class Transaction
{
public:
    explicit Transaction(Database &db);
    explicit Transaction(const QString &alias) : Transaction(Database::of(alias)) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_outer = false;
    bool m_done = false;
};

// Reads that belong together (a lookup for each row of a list, a report, the books' check) see
// the books as of one moment and take the engine's read lock once for all of them, instead of
// once per statement: on SQLite a deferred transaction, on PostgreSQL a REPEATABLE READ READ ONLY
// one, ended when the snapshot goes. Inside a transaction already open it does nothing. Nothing
// is written inside it: a write there is refused by the engine.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    explicit ReadSnapshot(const QString &alias) : ReadSnapshot(Database::of(alias)) {}
    ~ReadSnapshot();
    // Whether the reads inside see one moment of the books: begun here or inside a transaction.
    bool holds() const { return m_begun || m_joined; }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
    bool m_begun = false;
    bool m_joined = false;
};

// The rows of one statement read forward as the reader asks for them, several open at once on
// one connection inside a ReadSnapshot, none of them held whole in memory: on SQLite the
// engine's own statement stepped row by row; on PostgreSQL a cursor of the snapshot's
// transaction, fetched a batch at a time. Values as the engine holds them (on SQLite integers as
// qlonglong, reals as double, texts as QString; NULL an empty QVariant). Throws StoreError.
//
// A long scan reads the current row's values through kind(), integer(), real() and text(): on
// SQLite straight from the engine's statement, without a QVariant made for each.
class RowStream
{
public:
    // How PostgreSQL's rows come: through a cursor, a batch at a time, or, for a result known to
    // be small (one day's rows), read whole by the statement kept prepared, in one round trip.
    enum class Fetch { InBatches, AtOnce };
    RowStream(Database &db, const QString &sql, const QVariantList &values, const QString &what,
              Fetch fetch = Fetch::InBatches);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Moves to the next row; false at the end.
    bool next();
    QVariant value(int column) const;
    QVariantList row() const;

    // The storage class of a value of the current row; Other: a value PostgreSQL's driver gives
    // as its own kind (a date, a time, a truth value), read through value().
    enum class Kind { Null, Integer, Real, Text, Other };
    Kind kind(int column) const;
    // The value as an integer or a real, converted as the engine converts (SQLite: a text by its
    // leading number, as SUM() takes it).
    qint64 integer(int column) const;
    double real(int column) const;
    // A text's UTF-8 bytes, valid until the next row (or the next text() of the same column).
    QByteArrayView text(int column) const;
    // The same text as a string, without the bytes made of PostgreSQL's string first.
    QString string(int column) const;

private:
    void fetch();

    Database &m_db;
    QString m_what;
    QVariantList m_row;                      // PostgreSQL
    mutable std::vector<QByteArray> m_texts; // PostgreSQL: the texts asked for, as UTF-8
    sqlite3_stmt *m_statement = nullptr;
    // SQLite: the row's values, each taken once from the statement (its lock taken once).
    std::vector<sqlite3_value *> m_values;
    QString m_cursor; // PostgreSQL
    QList<QVariantList> m_batch;
    qsizetype m_next = 0;
    bool m_exhausted = false;
};

} // namespace desk::store
