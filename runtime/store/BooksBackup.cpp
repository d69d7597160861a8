#include "BooksBackup.h"

#include "Checkpoints.h"
#include "DiskSync.h"
#include "Scratch.h"
#include "StoreError.h"
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace desk::store {

namespace {

// Pages copied per step of the engine's backup, and the pause after each: the postings of the
// programs take the books' lock between two steps.
constexpr int PagesPerStep = 256;
constexpr auto PauseBetweenSteps = std::chrono::milliseconds(4);

QString strerrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

BooksBackup::BooksBackup(const AliasSettings &books) : m_books(books) {}

QString BooksBackup::datedFile(const QDateTime &when, const QString &label, int sequence) const
{
    const QString extension =
        m_books.driver == Driver::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("dump");
    QString stem =
        m_books.name + QLatin1Char('-') + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (sequence > 1)
        stem += QLatin1Char('-') + QString::number(sequence);
    if (!label.isEmpty())
        stem += QLatin1Char('-') + label;
    return QDir(m_books.backupFolder).filePath(stem + QLatin1Char('.') + extension);
}

void BooksBackup::makeFolder() const
{
    if (!QDir().mkpath(m_books.backupFolder))
        throw StoreError(QStringLiteral("Impossibile creare la cartella delle copie %1 (BACKUP "
                                        "nel file degli alias).")
                             .arg(m_books.backupFolder));
}

void BooksBackup::fail(const QString &target, const QString &why) const
{
    // The three texts go into one arg() call, which fills the places in a single pass: a %1 inside
    // a path or an engine's message stays as it is.
    throw StoreError(QStringLiteral("Copia dell'archivio %1 non riuscita: %2\nNessun file è "
                                    "stato scritto con il nome %3.")
                         .arg(m_books.name, why, target),
                     StoreError::Kind::IoError);
}

bool BooksBackup::writeTo(const QString &target) const
{
    return !write(target, QDateTime(), QString()).isEmpty();
}

QString BooksBackup::writeNew(const QDateTime &when, const QString &label) const
{
    return write(datedFile(when, label), when, label);
}

bool BooksBackup::placeNew(const QString &file, const QDateTime &when, const QString &label,
                           QString *placed) const
{
    for (int sequence = 1;; ++sequence) {
        const QString name = datedFile(when, label, sequence);
        if (renameFile(file, name, true)) {
            *placed = name;
            flushFolderToDisk(m_books.backupFolder);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
}

// Without when, target is replaced; with it, target is the first dated name tried and the copy
// takes the first one free. Returns the name the copy took, empty when a gentle copy was stopped.
QString BooksBackup::write(const QString &target, const QDateTime &when, const QString &label) const
{
    const bool fresh = when.isValid();
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(target, QStringLiteral("la cartella %1 non esiste.").arg(folder));
    // Only a regular file is replaced: renaming over a device or a folder would destroy it.
    if (!fresh && targetInfo.exists() && !targetInfo.isFile())
        fail(target, QStringLiteral("%1 non è un file normale.").arg(target));

    QTemporaryFile temporary(partialFileTemplate(target));
    if (!temporary.open())
        fail(target, QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                         .arg(folder, temporary.errorString()));
    temporary.close();
    try {
        if (m_books.driver == Driver::Sqlite) {
            if (!copySqlite(temporary.fileName()))
                return QString(); // the temporary file goes with its object
        } else {
            dumpPostgres(temporary.fileName());
        }
    } catch (const StoreError &e) {
        fail(target, e.message());
    }
    if (!flushFileToDisk(temporary.fileName()))
        fail(target, QStringLiteral("il disco non ha confermato la scrittura della copia."));
    QString placed = target;
    const bool renamed = fresh ? placeNew(temporary.fileName(), when, label, &placed)
                               : renameFile(temporary.fileName(), target, false);
    if (!renamed)
        fail(target,
             QStringLiteral("impossibile dare alla copia il suo nome (%1).").arg(strerrorText()));
    temporary.setAutoRemove(false);
    flushFolderToDisk(folder);
    return placed;
}

// The books opened as the store opens them (automatic checkpoints off, as on every connection to
// them), on a connection of this thread; every step reads the snapshot of one read transaction,
// so postings that commit in between neither wait for the copy nor make it start again. False
// when a gentle copy was stopped before it was whole.
bool BooksBackup::copySqlite(const QString &temporary) const
{
    const QString connectionName =
        QStringLiteral("desk-backup-%1").arg(quintptr(QThread::currentThreadId()));
    std::unique_ptr<Database> books(Database::openExtra(m_books.name, connectionName));
    const QVariant handle = books->connection().driver()->handle();
    sqlite3 *source =
        handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
    if (!source)
        throw StoreError(QStringLiteral("l'archivio non è un database SQLite."));
    sqlite3 *copy = nullptr;
    QString why;
    bool stopped = false;
    // The copy's own connection runs without automatic checkpoints too.
    why = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &copy,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
              ? turnOffAutomaticCheckpoints(copy)
              : QString::fromUtf8(sqlite3_errmsg(copy));
    if (why.isEmpty() && sqlite3_exec(source, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr,
                                      nullptr, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(source));
    } else if (why.isEmpty()) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            why = QString::fromUtf8(sqlite3_errmsg(copy));
        } else {
            int rc = SQLITE_OK;
            while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // Only a gentle copy pauses and stops: the others (deskadmin backup, the books a
                // restore replaces) are waited for.
                if (m_stop && *m_stop) {
                    stopped = true;
                    break;
                }
                rc = sqlite3_backup_step(backup, PagesPerStep);
                if (rc != SQLITE_DONE && m_stop)
                    std::this_thread::sleep_for(PauseBetweenSteps);
            }
            if ((sqlite3_backup_finish(backup) != SQLITE_OK || rc != SQLITE_DONE) && !stopped)
                why = QString::fromUtf8(sqlite3_errstr(rc));
        }
        sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The copy stands alone: no write-ahead log to go with it.
    if (why.isEmpty() && !stopped &&
        sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(copy));
    sqlite3_close(copy);
    if (!why.isEmpty())
        throw StoreError(why);
    return !stopped;
}

// The password comes from libpq's own ~/.pgpass or service file, never from the command line:
// --no-password makes pg_dump fail instead of waiting for one.
void BooksBackup::dumpPostgres(const QString &temporary) const
{
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--host"),          m_books.host,
                     QStringLiteral("--port"),          QString::number(m_books.port),
                     QStringLiteral("--file"),          temporary};
    if (!m_books.user.isEmpty())
        args << QStringLiteral("--username") << m_books.user;
    args << QStringLiteral("--dbname") << m_books.database;
    runTool({QStringLiteral("pg_dump"), QStringLiteral("postgresql-client"), args});
}

} // namespace desk::store
