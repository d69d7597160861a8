#include "BooksBackup.h"

#include "Checkpoints.h"
#include "DiskSync.h"
#include "StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace desk::store {

BooksBackup::BooksBackup(const AliasSettings &books) : m_books(books) {}

QString BooksBackup::datedFile(const QDateTime &when, const QString &label) const
{
    const QString extension =
        m_books.driver == Driver::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("dump");
    QString stem =
        m_books.name + QLatin1Char('-') + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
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
    throw StoreError(QStringLiteral("Copia dell'archivio %1 non riuscita: %2\nNessun file è "
                                    "stato scritto con il nome %3.")
                         .arg(m_books.name, why, target),
                     StoreError::Kind::IoError);
}

void BooksBackup::writeTo(const QString &target) const
{
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(target, QStringLiteral("la cartella %1 non esiste.").arg(folder));
    // Only a regular file is replaced: renaming over a device or a folder would destroy it.
    if (targetInfo.exists() && !targetInfo.isFile())
        fail(target, QStringLiteral("%1 non è un file normale.").arg(target));

    QTemporaryFile temporary(
        QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.parziale").arg(targetInfo.fileName())));
    if (!temporary.open())
        fail(target, QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                         .arg(folder, temporary.errorString()));
    temporary.close();
    try {
        if (m_books.driver == Driver::Sqlite)
            copySqlite(temporary.fileName());
        else
            dumpPostgres(temporary.fileName());
    } catch (const StoreError &e) {
        fail(target, e.message());
    }
    if (!FlushFileToDisk(temporary.fileName()))
        fail(target, QStringLiteral("il disco non ha confermato la scrittura della copia."));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        fail(target, QStringLiteral("impossibile dare alla copia il suo nome (%1).")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    temporary.setAutoRemove(false);
    FlushFolderToDisk(folder);
}

// A connection of its own, so that the copy may run on any thread while the program works on
// its usual connection.
void BooksBackup::copySqlite(const QString &temporary) const
{
    const QString connectionName =
        QStringLiteral("desk-backup-%1").arg(quintptr(QThread::currentThreadId()));
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(m_books.sqliteFile());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(m_books.lockTimeoutMs));
        if (!QFileInfo::exists(m_books.sqliteFile()))
            why = QStringLiteral("l'archivio %1 non esiste.").arg(m_books.sqliteFile());
        else if (!db.open())
            why = db.lastError().text();
        else {
            why = TurnOffAutomaticCheckpoints(db);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(temporary);
            if (why.isEmpty() && !q.exec())
                why = q.lastError().databaseText();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!why.isEmpty())
        throw StoreError(why);
}

// The password comes from libpq's own ~/.pgpass or service file, never from the command line:
// --no-password makes pg_dump fail instead of waiting for one.
void BooksBackup::dumpPostgres(const QString &temporary) const
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        throw StoreError(QStringLiteral("pg_dump non trovato nel PATH (pacchetto "
                                        "postgresql-client)."));
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--host"),          m_books.host,
                     QStringLiteral("--port"),          QString::number(m_books.port),
                     QStringLiteral("--file"),          temporary};
    if (!m_books.user.isEmpty())
        args << QStringLiteral("--username") << m_books.user;
    args << QStringLiteral("--dbname") << m_books.database;
    QProcess dump;
    dump.start(pgDump, args);
    if (!dump.waitForStarted())
        throw StoreError(QStringLiteral("pg_dump non avviato (%1).").arg(dump.errorString()));
    dump.closeWriteChannel();
    dump.waitForFinished(-1);
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        throw StoreError(QStringLiteral("pg_dump: %1")
                             .arg(QString::fromLocal8Bit(dump.readAllStandardError()).trimmed()));
}

} // namespace desk::store
