#include "BooksRestore.h"

#include "runtime/store/BooksBackup.h"
#include "runtime/store/BooksInUse.h"
#include "runtime/store/Checkpoints.h"
#include "runtime/store/DiskSync.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace desk::admin {

using store::StoreError;

namespace {

const QByteArray SqliteMagic("SQLite format 3\0", 16);

// A connection of its own, never through the books' alias: the restore reads the copy and the
// books without taking the in-use lock it holds alone. Throws StoreError with the engine's words.
void withConnection(const QString &driver, const std::function<void(QSqlDatabase &)> &configure,
                    const std::function<void(QSqlDatabase &)> &use)
{
    const QString name = QStringLiteral("desk-restore");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                use(db);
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

void withSqliteFile(const QString &file, const std::function<void(QSqlDatabase &)> &use,
                    bool readOnly = false)
{
    withConnection(
        QStringLiteral("QSQLITE"),
        [&](QSqlDatabase &db) {
            db.setDatabaseName(file);
            if (readOnly)
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        },
        [&](QSqlDatabase &db) {
            const QString refused = store::TurnOffAutomaticCheckpoints(db);
            if (!refused.isEmpty())
                throw StoreError(refused);
            use(db);
        });
}

// One database of the books' PostgreSQL server; the password comes from libpq's own files.
void withPostgres(const store::AliasSettings &books, const QString &database,
                  const std::function<void(QSqlDatabase &)> &use)
{
    withConnection(
        QStringLiteral("QPSQL"),
        [&](QSqlDatabase &db) {
            db.setHostName(books.host);
            db.setPort(books.port);
            db.setDatabaseName(database);
            db.setUserName(books.user);
        },
        use);
}

QSqlQuery run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(q.lastError().databaseText());
    return q;
}

// What tells one agency's books from another's: its VAT number, else its tax code, else its name,
// whichever both books hold. Empty when either has no agency record.
struct AgencyIdentity
{
    QStringList values; // PIva, CodFisc, DescrizioneAG

    static AgencyIdentity of(QSqlDatabase &db)
    {
        QSqlQuery q = run(db, QStringLiteral("SELECT PIva, CodFisc, DescrizioneAG FROM "
                                             "IntestazioneAgenzia ORDER BY RecId LIMIT 1"));
        AgencyIdentity identity;
        if (q.next())
            for (int i = 0; i < 3; ++i)
                identity.values << q.value(i).toString().trimmed();
        return identity;
    }

    bool sameAgencyAs(const AgencyIdentity &other) const
    {
        if (values.isEmpty() || other.values.isEmpty())
            return true;
        for (int i = 0; i < values.size(); ++i)
            if (!values[i].isEmpty() && !other.values[i].isEmpty())
                return values[i] == other.values[i];
        return true;
    }

    QString name() const { return values.value(2); }
};

// Empties the write-ahead log into the database file, so that the file alone holds the books:
// a log left beside a file it does not belong to would be played into it at the next opening.
void settle(const QString &file)
{
    if (QFileInfo::exists(file))
        try {
            withSqliteFile(file, [](QSqlDatabase &db) {
                run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            });
        } catch (const StoreError &) {
            // Damaged books: their log was kept with them in the backup folder.
        }
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

// The other sessions on the books: each is a program of the suite, or someone at work on them.
int otherSessions(QSqlDatabase &db)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                         "current_database() AND pid <> pg_backend_pid()"));
    return q.next() ? q.value(0).toInt() : 0;
}

QString quotedName(QSqlDatabase &db, const QString &name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && store::FlushFileToDisk(to);
}

} // namespace

BooksRestore::BooksRestore(const store::AliasSettings &books, QTextStream &out)
    : m_books(books), m_out(out)
{
}

void BooksRestore::refuse(const QString &why) const
{
    throw StoreError(QStringLiteral("Ripristino dalla copia %1 rifiutato: %2\nL'archivio %3 è "
                                    "rimasto com'era.")
                         .arg(m_copy, why, m_books.name));
}

void BooksRestore::from(const QString &copy)
{
    m_copy = copy;
    if (!QFileInfo(copy).isFile())
        refuse(QStringLiteral("il file non esiste o non è un file normale."));
    const QString kept = m_books.driver == store::Driver::Sqlite ? fromSqlite() : fromPostgres();
    m_out << QStringLiteral("Archivio %1 ripristinato dalla copia %2.").arg(m_books.name, copy)
          << Qt::endl;
    if (kept.isEmpty())
        m_out << QStringLiteral("Al suo posto non c'era un archivio da conservare.") << Qt::endl;
    else
        m_out << QStringLiteral("L'archivio sostituito è conservato in %1").arg(kept) << Qt::endl;
}

QString BooksRestore::fromSqlite()
{
    const QString &copy = m_copy;
    const QFileInfo copyInfo(copy);
    if (!QFileInfo(m_books.path).isDir())
        refuse(QStringLiteral("la cartella %1 dell'archivio non esiste (PATH nel file degli "
                              "alias).")
                   .arg(m_books.path));
    const QString books = m_books.sqliteFile();
    if (copyInfo.canonicalFilePath() == QFileInfo(books).canonicalFilePath())
        refuse(QStringLiteral("è l'archivio stesso."));

    store::BooksInUse::Hold alone;
    try {
        alone = store::BooksInUse::takeAlone(books);
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    // Beside the books, so that the checked copy takes their place by a rename on the same disk.
    QTemporaryDir staging(QDir(m_books.path).filePath(QStringLiteral(".ripristino-XXXXXX")));
    if (!staging.isValid())
        refuse(QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                   .arg(m_books.path, staging.errorString()));
    const QString staged = stage(copy, staging);
    checkCopy(staged);
    checkWithDeskAdmin(staging, QStringLiteral("DRIVER=sqlite\nPATH=") + staging.path());
    settle(staged);
    const QString kept = keepCurrentBooks();
    putInPlace(staged);
    return kept;
}

// The copy goes first into a scratch database of the same server, where it is checked as the
// SQLite copy is; the books in place are dumped to the backup folder; then pg_restore replaces
// their tables in one transaction, so a failure half-way leaves them as they were.
QString BooksRestore::fromPostgres()
{
    const QString scratch = QStringLiteral("%1_ripristino_%2")
                                .arg(m_books.database.toLower())
                                .arg(QCoreApplication::applicationPid());
    const auto sessionsCheck = [this](QSqlDatabase &db) {
        if (otherSessions(db) > 0)
            throw StoreError(QStringLiteral("Un programma della suite, o un'altra connessione, ha "
                                            "aperto l'archivio %1: chiuderli tutti, menu "
                                            "compreso, e riprovare.")
                                 .arg(m_books.name));
    };
    try {
        pgRestore({QStringLiteral("--list"), QStringLiteral("--file=/dev/null")}, QString());
    } catch (const StoreError &e) {
        refuse(
            QStringLiteral("non è una copia dell'archivio fatta da pg_dump: %1").arg(e.message()));
    }
    try {
        withPostgres(m_books, m_books.database, [&](QSqlDatabase &db) {
            sessionsCheck(db);
            run(db, QStringLiteral("CREATE DATABASE ") + quotedName(db, scratch));
        });
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    const auto dropScratch = qScopeGuard([&] {
        try {
            withPostgres(m_books, m_books.database, [&](QSqlDatabase &db) {
                run(db, QStringLiteral("DROP DATABASE IF EXISTS ") + quotedName(db, scratch));
            });
        } catch (const StoreError &e) {
            m_out << QStringLiteral("Attenzione: il database di prova %1 è rimasto sul server (%2)")
                         .arg(scratch, e.message())
                  << Qt::endl;
        }
    });
    try {
        pgRestore({QStringLiteral("--no-owner"), QStringLiteral("--no-privileges")}, scratch);
    } catch (const StoreError &e) {
        refuse(QStringLiteral("la copia è danneggiata: %1").arg(e.message()));
    }
    AgencyIdentity copyAgency;
    AgencyIdentity booksAgency;
    try {
        withPostgres(m_books, scratch, [&](QSqlDatabase &db) {
            QStringList missing;
            const QStringList present = db.tables();
            for (const store::TableDef &def : store::Schema::sharedTables())
                if (!present.contains(def.name.toLower()))
                    missing << def.name;
            if (!missing.isEmpty())
                throw StoreError(QStringLiteral("mancano le tabelle %1: non è una copia "
                                                "dell'archivio %2.")
                                     .arg(missing.join(QLatin1String(", ")), m_books.name));
            copyAgency = AgencyIdentity::of(db);
        });
        withPostgres(m_books, m_books.database,
                     [&](QSqlDatabase &db) { booksAgency = AgencyIdentity::of(db); });
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    if (!copyAgency.sameAgencyAs(booksAgency))
        refuse(QStringLiteral("è la copia dei libri di un'altra agenzia (%1), non di %2.")
                   .arg(copyAgency.name(), booksAgency.name()));
    const QTemporaryDir staging;
    checkWithDeskAdmin(staging, QStringLiteral("DRIVER=postgresql\nHOST=%1\nPORT=%2\nDATABASE="
                                               "%3\nUSER=%4")
                                    .arg(m_books.host)
                                    .arg(m_books.port)
                                    .arg(scratch, m_books.user));
    const QString kept = keepCurrentBooks();
    try {
        withPostgres(m_books, m_books.database, sessionsCheck);
        pgRestore({QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                   QStringLiteral("--no-privileges")},
                  m_books.database);
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    return kept;
}

// pg_restore from the PATH on the copy, into database (none: it only reads the copy), with the
// alias's connection and never a password on the command line. Throws StoreError with what it
// said when it fails.
void BooksRestore::pgRestore(QStringList args, const QString &database) const
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (program.isEmpty())
        throw StoreError(QStringLiteral("pg_restore non trovato nel PATH (pacchetto "
                                        "postgresql-client)."));
    args << QStringLiteral("--exit-on-error") << QStringLiteral("--no-password");
    if (!database.isEmpty()) {
        args << QStringLiteral("--host") << m_books.host << QStringLiteral("--port")
             << QString::number(m_books.port) << QStringLiteral("--dbname") << database;
        if (!m_books.user.isEmpty())
            args << QStringLiteral("--username") << m_books.user;
    }
    args << m_copy;
    QProcess restore;
    restore.start(program, args);
    if (!restore.waitForStarted())
        throw StoreError(QStringLiteral("pg_restore non avviato (%1).").arg(restore.errorString()));
    restore.closeWriteChannel();
    restore.waitForFinished(-1);
    if (restore.exitStatus() != QProcess::NormalExit || restore.exitCode() != 0)
        throw StoreError(
            QStringLiteral("pg_restore: %1")
                .arg(QString::fromLocal8Bit(restore.readAllStandardError()).trimmed()));
}

// The copy is read from a private copy of its own: the file given is never written, and the
// one checked is the one put in place.
QString BooksRestore::stage(const QString &copy, const QTemporaryDir &staging) const
{
    QFile source(copy);
    if (!source.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("il file non si può leggere (%1).").arg(source.errorString()));
    if (source.read(SqliteMagic.size()) != SqliteMagic)
        refuse(QStringLiteral("non è una copia dell'archivio (non è un database SQLite)."));
    source.close();
    const QString staged = staging.filePath(m_books.name + QStringLiteral(".sqlite"));
    if (!copyFile(copy, staged))
        refuse(QStringLiteral("impossibile copiarla nella cartella %1: disco pieno?")
                   .arg(m_books.path));
    return staged;
}

void BooksRestore::checkCopy(const QString &staged) const
{
    AgencyIdentity copyAgency;
    try {
        withSqliteFile(staged, [&](QSqlDatabase &db) {
            QSqlQuery integrity = run(db, QStringLiteral("PRAGMA integrity_check"));
            QStringList problems;
            while (integrity.next() && problems.size() < 3)
                problems << integrity.value(0).toString();
            if (problems != QStringList{QStringLiteral("ok")})
                throw StoreError(problems.join(QLatin1String("; ")));
            QSqlQuery tables = run(db, QStringLiteral("SELECT lower(name) FROM sqlite_master "
                                                      "WHERE type = 'table'"));
            QStringList present;
            while (tables.next())
                present << tables.value(0).toString();
            QStringList missing;
            for (const store::TableDef &def : store::Schema::sharedTables())
                if (!present.contains(def.name.toLower()))
                    missing << def.name;
            if (!missing.isEmpty())
                throw StoreError(QStringLiteral("mancano le tabelle %1: non è una copia "
                                                "dell'archivio %2.")
                                     .arg(missing.join(QLatin1String(", ")), m_books.name));
            copyAgency = AgencyIdentity::of(db);
        });
    } catch (const StoreError &e) {
        refuse(QStringLiteral("la copia è danneggiata o non è dell'archivio: %1").arg(e.message()));
    }
    AgencyIdentity booksAgency;
    try {
        if (QFileInfo::exists(m_books.sqliteFile()))
            // Read only: a refused restore leaves even the books' log as it was.
            withSqliteFile(
                m_books.sqliteFile(),
                [&](QSqlDatabase &db) { booksAgency = AgencyIdentity::of(db); }, true);
    } catch (const StoreError &) {
        // Books that cannot be read are what a restore is for: nothing to compare with.
    }
    if (!copyAgency.sameAgencyAs(booksAgency))
        refuse(QStringLiteral("è la copia dei libri di un'altra agenzia (%1), non di %2.")
                   .arg(copyAgency.name(), booksAgency.name()));
}

// The copy must pass the same check the administrator runs on the books: deskadmin check, run on
// the private copy through an alias file of its own.
void BooksRestore::checkWithDeskAdmin(const QTemporaryDir &staging,
                                      const QString &aliasSettings) const
{
    const QString aliases = staging.filePath(QStringLiteral("aliases.ini"));
    {
        QSaveFile file(aliases);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            refuse(file.errorString());
        QTextStream text(&file);
        text << '[' << m_books.name << "]\n" << aliasSettings << '\n';
        text.flush();
        if (!file.commit())
            refuse(file.errorString());
    }
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESK_ALIASES"), aliases);
    check.setProcessEnvironment(environment);
    check.start(QCoreApplication::applicationFilePath(), {QStringLiteral("check")});
    check.waitForFinished(-1);
    const QString report = QString::fromLocal8Bit(check.readAllStandardOutput()) +
                           QString::fromLocal8Bit(check.readAllStandardError());
    m_out << QStringLiteral("Controllo della copia:") << Qt::endl << report;
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        refuse(QStringLiteral("la copia non supera il controllo (vedi sopra)."));
}

// The books in place go to the backup folder first: copied by the engine when it can read them,
// byte for byte (with their log) when it cannot.
QString BooksRestore::keepCurrentBooks() const
{
    const QString books = m_books.sqliteFile();
    const bool sqlite = m_books.driver == store::Driver::Sqlite;
    if (sqlite && !QFileInfo::exists(books))
        return {};
    const store::BooksBackup backup(m_books);
    const QDateTime now = QDateTime::currentDateTime();
    QString kept = backup.datedFile(now, QStringLiteral("prima-del-ripristino"));
    try {
        backup.makeFolder();
    } catch (const StoreError &e) {
        refuse(QStringLiteral("impossibile conservare l'archivio attuale: %1").arg(e.message()));
    }
    try {
        backup.writeTo(kept);
        return kept;
    } catch (const StoreError &e) {
        if (!sqlite)
            refuse(
                QStringLiteral("impossibile conservare l'archivio attuale: %1").arg(e.message()));
        m_out << e.message() << Qt::endl
              << QStringLiteral("L'archivio attuale non si lascia copiare dal motore: ne conservo "
                                "i file così come sono.")
              << Qt::endl;
    }
    kept = backup.datedFile(now, QStringLiteral("prima-del-ripristino-grezzo"));
    const QString log = books + QStringLiteral("-wal");
    if (!copyFile(books, kept) ||
        (QFileInfo::exists(log) && !copyFile(log, kept + QStringLiteral("-wal"))))
        refuse(QStringLiteral("impossibile conservare l'archivio attuale in %1.")
                   .arg(m_books.backupFolder));
    return kept;
}

void BooksRestore::putInPlace(const QString &staged) const
{
    const QString books = m_books.sqliteFile();
    // The operators' programs write the books: the copy takes the owner and access the books
    // had (the owner only where the administrator may give it).
    struct stat current
    {
    };
    if (::stat(QFile::encodeName(books).constData(), &current) == 0) {
        [[maybe_unused]] const int owned =
            ::chown(QFile::encodeName(staged).constData(), current.st_uid, current.st_gid);
        QFile::setPermissions(staged, QFile::permissions(books));
    } else
        QFile::setPermissions(staged,
                              QFile::permissions(staged) | QFile::ReadGroup | QFile::WriteGroup);
    settle(books);
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(books).constData()) !=
        0)
        refuse(QStringLiteral("impossibile metterla al posto dell'archivio (%1).")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
    store::FlushFolderToDisk(m_books.path);
}

} // namespace desk::admin
