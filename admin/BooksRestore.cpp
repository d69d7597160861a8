#include "BooksRestore.h"

#include "runtime/store/BackupDestination.h"
#include "runtime/store/BooksBackup.h"
#include "runtime/store/BooksInUse.h"
#include "runtime/store/Checkpoints.h"
#include "runtime/store/Database.h"
#include "runtime/store/DiskSync.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Schema.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/SeparateConnection.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/ToolRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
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

// The copy and the books are read on a connection of their own, never through the books' alias:
// the restore holds the books' in-use lock alone.
using store::SeparateConnection;

// The tables the books have held from their first version: a copy without one of them is not a
// copy of these books. Every other table of the books was made later and an older copy may lack
// it: made on the copy by init; registrations and closings sealed then are marked as sealed later.
const QStringList FirstTables{QStringLiteral("IntestazioneAgenzia"),
                              QStringLiteral("Movimenti"),
                              QStringLiteral("Colonne"),
                              QStringLiteral("Finanziario"),
                              QStringLiteral("Assegni"),
                              QStringLiteral("Titoli"),
                              QStringLiteral("DsColonne"),
                              QStringLiteral("CausaliMastrino"),
                              QStringLiteral("Produttori"),
                              QStringLiteral("Zone"),
                              QStringLiteral("Abi"),
                              QStringLiteral("ContiCorrentiBancari"),
                              QStringLiteral("CausaliCoge"),
                              QStringLiteral("PianoConti"),
                              QStringLiteral("Coge")};

// The tables of the books missing from those present (lower-case names); those an older copy
// may lack go to later.
QStringList missingTables(const QStringList &present, QStringList *later)
{
    QStringList missing;
    for (const store::TableDef &def : store::Schema::sharedTables())
        if (!present.contains(def.name.toLower()))
            (FirstTables.contains(def.name) ? missing : *later) << def.name;
    return missing;
}

// What tells one agency's books from another's: its whole identity in the agency record, every
// field of it, never one alone. Blank when the record is missing or holds none of them.
struct AgencyIdentity
{
    static inline const QStringList Fields{QStringLiteral("CodiceAgente"),
                                           QStringLiteral("DescrizioneAG"),
                                           QStringLiteral("CodFisc"), QStringLiteral("PIva")};
    bool found = false;
    QStringList values;

    static AgencyIdentity of(SeparateConnection &db)
    {
        const QList<QVariantList> rows =
            db.rows(QStringLiteral("SELECT %1 FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1")
                        .arg(Fields.join(QLatin1String(", "))));
        AgencyIdentity identity;
        identity.found = !rows.isEmpty();
        for (int i = 0; i < Fields.size(); ++i)
            identity.values << (identity.found ? rows[0][i].toString().simplified() : QString());
        return identity;
    }

    bool blank() const
    {
        return std::all_of(values.cbegin(), values.cend(),
                           [](const QString &value) { return value.isEmpty(); });
    }

    bool sameAgencyAs(const AgencyIdentity &other) const
    {
        for (int i = 0; i < Fields.size(); ++i)
            if (values.value(i).compare(other.values.value(i), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    }

    QString name() const
    {
        return values.value(1).isEmpty() ? QStringLiteral("senza nome") : values.value(1);
    }
};

// The agency of the copy against that of the books in place; books without an agency record
// (new, or unreadable) have nothing to compare with. Throws StoreError with the reason.
void compareAgencies(const AgencyIdentity &copy, const AgencyIdentity &books)
{
    const QString fields = QStringLiteral("codice dell'agente, nome, codice fiscale, partita IVA");
    if (copy.blank())
        throw StoreError(QStringLiteral("i dati dell'agenzia nella copia sono vuoti (%1): non si "
                                        "può sapere di quale agenzia sia.")
                             .arg(fields));
    if (!books.found)
        return;
    if (books.blank())
        throw StoreError(QStringLiteral("i dati dell'agenzia nell'archivio attuale sono vuoti "
                                        "(%1): compilarli prima, perché la copia si possa "
                                        "confrontare.")
                             .arg(fields));
    if (!copy.sameAgencyAs(books))
        throw StoreError(QStringLiteral("è la copia dei libri di un'altra agenzia (%1), non di "
                                        "%2.")
                             .arg(copy.name(), books.name()));
}

// Empties the write-ahead log into the database file, so that the file alone holds the books:
// a log left beside a file it does not belong to would be played into it at the next opening.
void settle(const QString &file)
{
    if (QFileInfo::exists(file))
        try {
            SeparateConnection::withSqliteFile(file, [](SeparateConnection &db) {
                db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            });
        } catch (const StoreError &) {
            // Damaged books: their log was kept with them in the backup folder.
        }
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

// The other sessions on the books: each is a program of the suite, or someone at work on them.
int otherSessions(SeparateConnection &db)
{
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid()"));
    return rows.isEmpty() ? 0 : rows[0][0].toInt();
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && store::flushFileToDisk(to);
}

} // namespace

BooksRestore::BooksRestore(const store::AliasSettings &books, QTextStream &out)
    : m_books(books), m_out(out)
{
}

void BooksRestore::refuse(const QString &why) const
{
    if (m_purpose == Purpose::Verify)
        throw StoreError(QStringLiteral("La copia %1 non si ripristina: %2").arg(m_copyShown, why));
    throw StoreError(QStringLiteral("Ripristino dalla copia %1 rifiutato: %2\nL'archivio %3 è "
                                    "rimasto com'era.")
                         .arg(m_copyShown, why, m_books.name));
}

void BooksRestore::from(const QString &copy)
{
    m_copyShown = copy;
    restoreOrVerify(copy, Purpose::Restore);
}

void BooksRestore::verify(const QString &copy)
{
    m_copyShown = copy;
    restoreOrVerify(copy, Purpose::Verify);
}

void BooksRestore::from(const store::BackupDestination &place, const QString &copy)
{
    fromDestination(place, copy, Purpose::Restore);
}

void BooksRestore::verify(const store::BackupDestination &place, const QString &copy)
{
    fromDestination(place, copy, Purpose::Verify);
}

// The copy is brought from there into a scratch folder, then taken as a copy given by its file.
void BooksRestore::fromDestination(const store::BackupDestination &place, const QString &copy,
                                   Purpose purpose)
{
    m_purpose = purpose;
    m_copyShown = copy.isEmpty() ? QStringLiteral("più recente di %1").arg(place.where())
                                 : QStringLiteral("%1 di %2").arg(copy, place.where());
    const QString near = scratchPlace();
    const std::unique_ptr<QTemporaryDir> fetched = store::makeScratchFolder(near);
    if (!fetched->isValid())
        refuse(QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                   .arg(near, fetched->errorString()));
    QString local;
    QDateTime taken;
    try {
        local = place.fetch(copy, fetched->path(), &taken);
    } catch (const StoreError &e) {
        refuse(QStringLiteral("impossibile prenderla: %1").arg(e.message()));
    }
    m_out << QStringLiteral("Copia presa da %1 (fatta il %2).")
                 .arg(place.where(), taken.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
          << Qt::endl;
    restoreOrVerify(local, purpose);
}

void BooksRestore::restoreOrVerify(const QString &copy, Purpose purpose)
{
    m_copy = copy;
    m_purpose = purpose;
    if (!QFileInfo(copy).isFile())
        refuse(QStringLiteral("il file non esiste o non è un file normale."));
    removeStaleScratch();
    const QString kept = m_books.driver == store::Driver::Sqlite ? fromSqlite() : fromPostgres();
    if (purpose == Purpose::Verify) {
        m_out << QStringLiteral("La copia %1 si ripristina: ha superato i controlli del "
                                "ripristino.")
                     .arg(m_copyShown)
              << Qt::endl;
        return;
    }
    m_out
        << QStringLiteral("Archivio %1 ripristinato dalla copia %2.").arg(m_books.name, m_copyShown)
        << Qt::endl;
    if (kept.isEmpty())
        m_out << QStringLiteral("Al suo posto non c'era un archivio da conservare.") << Qt::endl;
    else
        m_out << QStringLiteral("L'archivio sostituito è conservato in %1").arg(kept) << Qt::endl;
}

// Beside SQLite books, so that the checked copy takes their place by a rename on the same disk;
// the temporary folder for books on a server.
QString BooksRestore::scratchPlace() const
{
    return m_books.driver == store::Driver::Sqlite ? m_books.path : QDir::tempPath();
}

void BooksRestore::removeStaleScratch()
{
    for (const QString &folder : {scratchPlace(), m_books.backupFolder})
        for (const QString &left : store::removeStaleScratch(folder))
            m_out << QStringLiteral("Rimosso %1 in %2, lasciato da un ripristino o da una copia "
                                    "interrotti.")
                         .arg(left, folder)
                  << Qt::endl;
    if (m_books.driver == store::Driver::Postgres)
        removeStaleDatabases();
}

// A scratch database carries the mark of the deskadmin that made it as its comment.
void BooksRestore::removeStaleDatabases()
{
    QStringList stale;
    try {
        SeparateConnection::withPostgres(m_books, m_books.database, [&](SeparateConnection &db) {
            for (const QVariantList &row : db.rows(
                     QStringLiteral("SELECT datname, shobj_description(oid, 'pg_database') FROM "
                                    "pg_database WHERE datname LIKE ?"),
                     {m_books.database.toLower() + QStringLiteral("\\_ripristino\\_%")})) {
                const QString mark = row[1].toString().section(QLatin1Char(' '), 1);
                if (store::scratchMakerGone(mark))
                    stale << row[0].toString();
            }
            for (const QString &database : stale) {
                try {
                    db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db.quotedName(database));
                } catch (const StoreError &) {
                    continue; // in use again, or gone: the next start looks again
                }
                m_out << QStringLiteral("Rimosso il database di prova %1, lasciato da un "
                                        "ripristino interrotto.")
                             .arg(database)
                      << Qt::endl;
            }
        });
    } catch (const StoreError &e) {
        m_out << QStringLiteral("Attenzione: database di prova rimasti non controllati (%1)")
                     .arg(e.message())
              << Qt::endl;
    }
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
    if (m_purpose == Purpose::Restore)
        try {
            alone = store::BooksInUse::takeAlone(books);
        } catch (const StoreError &e) {
            refuse(e.message());
        }
    const std::unique_ptr<QTemporaryDir> staging = store::makeScratchFolder(scratchPlace());
    if (!staging->isValid())
        refuse(QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                   .arg(m_books.path, staging->errorString()));
    const QString staged = stage(copy, *staging);
    const QStringList later = checkCopy(staged);
    writeAliases(*staging, QStringLiteral("DRIVER=sqlite\nPATH=") + staging->path());
    upgrade(*staging, later);
    checkWithDeskAdmin(*staging);
    if (m_purpose == Purpose::Verify)
        return {};
    settle(staged);
    const QString kept = keepCurrentBooks();
    putInPlace(staged);
    return kept;
}

// The copy goes first into a scratch database of the same server, where it is checked as the
// SQLite copy is; the books in place are dumped to the backup folder; then pg_restore replaces
// their tables in one transaction, so a failure half-way leaves them as they were. A copy that
// had to be brought up to date is dumped again from the scratch database, so that what replaces
// the books is what was checked.
QString BooksRestore::fromPostgres()
{
    const QString scratch = QStringLiteral("%1_ripristino_%2")
                                .arg(m_books.database.toLower())
                                .arg(QCoreApplication::applicationPid());
    const auto sessionsCheck = [this](SeparateConnection &db) {
        if (otherSessions(db) > 0)
            throw StoreError(QStringLiteral("Un programma della suite, o un'altra connessione, ha "
                                            "aperto l'archivio %1: chiuderli tutti, menu "
                                            "compreso, e riprovare.")
                                 .arg(m_books.name));
    };
    try {
        pgRestore({QStringLiteral("--list"), QStringLiteral("--file=/dev/null")}, QString(),
                  m_copy);
    } catch (const StoreError &e) {
        refuse(
            QStringLiteral("non è una copia dell'archivio fatta da pg_dump: %1").arg(e.message()));
    }
    try {
        SeparateConnection::withPostgres(m_books, m_books.database, [&](SeparateConnection &db) {
            if (m_purpose == Purpose::Restore)
                sessionsCheck(db);
            db.exec(QStringLiteral("CREATE DATABASE ") + db.quotedName(scratch));
            // Told by the next start from one in use: the mark of the process it belongs to.
            db.exec(QStringLiteral("COMMENT ON DATABASE %1 IS 'deskadmin %2'")
                        .arg(db.quotedName(scratch), store::scratchMark()));
        });
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    const auto dropScratch = qScopeGuard([&] {
        try {
            SeparateConnection::withPostgres(
                m_books, m_books.database, [&](SeparateConnection &db) {
                    db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + db.quotedName(scratch));
                });
        } catch (const StoreError &e) {
            m_out << QStringLiteral("Attenzione: il database di prova %1 è rimasto sul server (%2)")
                         .arg(scratch, e.message())
                  << Qt::endl;
        }
    });
    try {
        pgRestore({QStringLiteral("--no-owner"), QStringLiteral("--no-privileges")}, scratch,
                  m_copy);
    } catch (const StoreError &e) {
        refuse(QStringLiteral("la copia è danneggiata: %1").arg(e.message()));
    }
    QStringList later;
    AgencyIdentity copyAgency;
    AgencyIdentity booksAgency;
    try {
        SeparateConnection::withPostgres(m_books, scratch, [&](SeparateConnection &db) {
            const QStringList missing = missingTables(db.tables(), &later);
            if (!missing.isEmpty())
                throw StoreError(QStringLiteral("mancano le tabelle %1: non è una copia "
                                                "dell'archivio %2.")
                                     .arg(missing.join(QLatin1String(", ")), m_books.name));
            copyAgency = AgencyIdentity::of(db);
        });
        SeparateConnection::withPostgres(m_books, m_books.database, [&](SeparateConnection &db) {
            booksAgency = AgencyIdentity::of(db);
        });
        compareAgencies(copyAgency, booksAgency);
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    const std::unique_ptr<QTemporaryDir> staging = store::makeScratchFolder(scratchPlace());
    if (!staging->isValid())
        refuse(QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                   .arg(scratchPlace(), staging->errorString()));
    writeAliases(*staging,
                 QStringLiteral("DRIVER=postgresql\nHOST=%1\nPORT=%2\nDATABASE=%3\nUSER=%4")
                     .arg(m_books.host)
                     .arg(m_books.port)
                     .arg(scratch, m_books.user));
    upgrade(*staging, later);
    checkWithDeskAdmin(*staging);
    if (m_purpose == Purpose::Verify)
        return {};
    QString checked = m_copy;
    if (!later.isEmpty()) {
        store::AliasSettings scratchBooks = m_books;
        scratchBooks.database = scratch;
        checked = staging->filePath(QStringLiteral("aggiornata.dump"));
        try {
            store::BooksBackup(scratchBooks).writeTo(checked);
        } catch (const StoreError &e) {
            refuse(e.message());
        }
    }
    const QString kept = keepCurrentBooks();
    try {
        SeparateConnection::withPostgres(m_books, m_books.database, sessionsCheck);
        pgRestore({QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                   QStringLiteral("--no-privileges")},
                  m_books.database, checked);
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    // The tables and functions came back without their rights: the workstations' role gets
    // again those init gives it, and the functions lose the rights every role has by default.
    if (!m_books.workstationRole.isEmpty())
        store::grantWorkstationRole(store::Database::of(QString::fromLatin1(store::FondoDat)),
                                    m_books.workstationRole);
    return kept;
}

// pg_restore from the PATH on file, into database (none: it only reads the file), with the
// alias's connection and never a password on the command line; it dies with deskadmin, so a
// killed restore never goes on by itself. Throws StoreError with what it said when it fails.
void BooksRestore::pgRestore(QStringList args, const QString &database, const QString &file) const
{
    args << QStringLiteral("--exit-on-error") << QStringLiteral("--no-password");
    if (!database.isEmpty()) {
        args << QStringLiteral("--host") << m_books.host << QStringLiteral("--port")
             << QString::number(m_books.port) << QStringLiteral("--dbname") << database;
        if (!m_books.user.isEmpty())
            args << QStringLiteral("--username") << m_books.user;
    }
    args << file;
    store::runTool({QStringLiteral("pg_restore"), QStringLiteral("postgresql-client"), args});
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
    // A file copied while the books were open: its last transactions are in the log beside it,
    // which a copy of the file alone would lose.
    const QFileInfo log(copy + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0)
        refuse(QStringLiteral("accanto alla copia c'è %1, il giornale con le sue ultime "
                              "transazioni: è la copia del file di un archivio aperto, che da "
                              "sola le perderebbe. Fare le copie con \"deskadmin backup\".")
                   .arg(log.fileName()));
    const QString staged = staging.filePath(m_books.name + QStringLiteral(".sqlite"));
    if (!copyFile(copy, staged))
        refuse(QStringLiteral("impossibile copiarla nella cartella %1: disco pieno?")
                   .arg(m_books.path));
    return staged;
}

// Returns the tables the copy lacks that an older copy may lack.
QStringList BooksRestore::checkCopy(const QString &staged) const
{
    AgencyIdentity copyAgency;
    QStringList later;
    try {
        SeparateConnection::withSqliteFile(staged, [&](SeparateConnection &db) {
            // The file's pages and records, before anything is read from it: quick_check reads
            // every page as integrity_check does, less each index against its table, which
            // deskadmin check then compares on the copy with the rest.
            QStringList problems;
            for (const QVariantList &line : db.rows(QStringLiteral("PRAGMA quick_check")))
                if (problems.size() < 3)
                    problems << line[0].toString();
            if (problems != QStringList{QStringLiteral("ok")})
                throw StoreError(problems.join(QLatin1String("; ")));
            QStringList present;
            for (const QVariantList &table : db.rows(
                     QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'")))
                present << table[0].toString();
            const QStringList missing = missingTables(present, &later);
            if (!missing.isEmpty())
                throw StoreError(QStringLiteral("mancano le tabelle %1: non è una copia "
                                                "dell'archivio %2.")
                                     .arg(missing.join(QLatin1String(", ")), m_books.name));
            // The search index of the registrations' texts, made by init as the tables are.
            const QString textIndex = QString::fromLatin1(store::Schema::TextIndex);
            if (!present.contains(textIndex.toLower()))
                later << textIndex;
            copyAgency = AgencyIdentity::of(db);
        });
    } catch (const StoreError &e) {
        refuse(QStringLiteral("la copia è danneggiata o non è dell'archivio: %1").arg(e.message()));
    }
    AgencyIdentity booksAgency;
    try {
        if (QFileInfo::exists(m_books.sqliteFile()))
            // Read only: a refused restore leaves even the books' log as it was.
            SeparateConnection::withSqliteFile(
                m_books.sqliteFile(),
                [&](SeparateConnection &db) { booksAgency = AgencyIdentity::of(db); }, true);
    } catch (const StoreError &) {
        // Books that cannot be read are what a restore is for: nothing to compare with.
    }
    try {
        compareAgencies(copyAgency, booksAgency);
    } catch (const StoreError &e) {
        refuse(e.message());
    }
    return later;
}

// The alias file deskadmin runs on the private copy with: the copy as the books, the scratch
// folder for the work tables.
void BooksRestore::writeAliases(const QTemporaryDir &staging, const QString &aliasSettings) const
{
    QSaveFile file(staging.filePath(QStringLiteral("aliases.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        refuse(file.errorString());
    QTextStream text(&file);
    text << '[' << m_books.name << "]\n"
         << aliasSettings << "\n[" << store::FondoDatLocale
         << "]\nDRIVER=sqlite\nPATH=" << staging.path() << '\n';
    text.flush();
    if (!file.commit())
        refuse(file.errorString());
}

// A copy taken before the later tables existed gets them, as deskadmin init makes them, and its
// registrations and closings their seals, as deskadmin seal gives them: marked as sealed later.
void BooksRestore::upgrade(const QTemporaryDir &staging, const QStringList &missing) const
{
    if (missing.isEmpty())
        return;
    m_out << QStringLiteral("La copia è di una versione precedente (senza le tabelle %1): la "
                            "porto alla versione attuale.")
                 .arg(missing.join(QLatin1String(", ")))
          << Qt::endl;
    for (const QString &command : {QStringLiteral("init"), QStringLiteral("seal")}) {
        QString report;
        try {
            report = runOnCopy(staging, command);
        } catch (const StoreError &e) {
            refuse(QStringLiteral("impossibile portarla alla versione attuale (deskadmin %1): %2")
                       .arg(command, e.message()));
        }
        m_out << report;
    }
}

// deskadmin itself on the private copy; returns what it said, throws StoreError with it when it
// fails. It dies with this one.
QString BooksRestore::runOnCopy(const QTemporaryDir &staging, const QString &command) const
{
    QProcess child;
    store::dieWithParent(child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESK_ALIASES"),
                       staging.filePath(QStringLiteral("aliases.ini")));
    child.setProcessEnvironment(environment);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {command});
    child.waitForFinished(-1);
    const QString report = QString::fromLocal8Bit(child.readAllStandardOutput()) +
                           QString::fromLocal8Bit(child.readAllStandardError());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw StoreError(report);
    return report;
}

// The copy must pass the same check the administrator runs on the books.
void BooksRestore::checkWithDeskAdmin(const QTemporaryDir &staging) const
{
    m_out << QStringLiteral("Controllo della copia:") << Qt::endl;
    try {
        m_out << runOnCopy(staging, QStringLiteral("check"));
    } catch (const StoreError &e) {
        m_out << e.message();
        // The refusal alone reaches the menu's status line: it names the first fault.
        const QStringList faults =
            e.message().split(QLatin1Char('\n')).filter(QStringLiteral("ERRORE"));
        if (faults.isEmpty())
            refuse(QStringLiteral("la copia non supera il controllo (vedi sopra)."));
        QString first = faults.first().trimmed();
        first.remove(0, int(qstrlen("ERRORE ")));
        refuse(faults.size() == 1
                   ? QStringLiteral("la copia non supera il controllo: %1.").arg(first)
                   : QStringLiteral("la copia non supera il controllo: %1 (e altri %2 errori, "
                                    "elencati da deskadmin verify-backup).")
                         .arg(first)
                         .arg(faults.size() - 1));
    }
}

// The books in place go to the backup folder first, under a name no other file has: copied by
// the engine when it can read them, byte for byte (with their log) when it cannot.
QString BooksRestore::keepCurrentBooks() const
{
    const QString books = m_books.sqliteFile();
    const bool sqlite = m_books.driver == store::Driver::Sqlite;
    if (sqlite && !QFileInfo::exists(books))
        return {};
    const store::BooksBackup backup(m_books);
    const QDateTime now = QDateTime::currentDateTime();
    try {
        backup.makeFolder();
    } catch (const StoreError &e) {
        refuse(QStringLiteral("impossibile conservare l'archivio attuale: %1").arg(e.message()));
    }
    try {
        return backup.writeNew(now, QStringLiteral("prima-del-ripristino"));
    } catch (const StoreError &e) {
        if (!sqlite)
            refuse(
                QStringLiteral("impossibile conservare l'archivio attuale: %1").arg(e.message()));
        m_out << e.message() << Qt::endl
              << QStringLiteral("L'archivio attuale non si lascia copiare dal motore: ne conservo "
                                "i file così come sono.")
              << Qt::endl;
    }
    QTemporaryFile raw(store::partialFileTemplate(backup.datedFile(now)));
    QString why;
    const bool copied = raw.open() && store::copyIntoFile(books, raw, why);
    raw.close();
    QString kept;
    const QString log = books + QStringLiteral("-wal");
    if (!copied)
        refuse(QStringLiteral("impossibile conservare l'archivio attuale in %1: %2.")
                   .arg(m_books.backupFolder, why.isEmpty() ? raw.errorString() : why));
    if (!backup.placeNew(raw.fileName(), now, QStringLiteral("prima-del-ripristino-grezzo"),
                         &kept) ||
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
    store::flushFolderToDisk(m_books.path);
}

} // namespace desk::admin
