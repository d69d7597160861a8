// Keeping the books safe, as the administrator does it: deskadmin run as a child process on
// temporary aliases copies the books while postings go on, refuses copies it cannot write whole,
// and (on SQLite and a throw-away PostgreSQL server) finds every way the books were altered.

#include "closedesk/RecordedClosing.h"
#include "posting/BooksRegistration.h"
#include "posting/RegistrationPosting.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"
#include "runtime/store/BooksInUse.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "runtime/store/DiskSync.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/StoreError.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"
#include "tests/support/TextSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace desk::store;
using desk::posting::ColumnRow;
using desk::posting::Registration;
using desk::test::TempAliases;
using Engine = TempAliases::Engine;

namespace {

using Outcome = desk::test::ProgramOutcome;

void startDeskAdmin(QProcess &process, const QStringList &args)
{
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(DESKADMIN_PATH), args);
}

Outcome runDeskAdmin(const QStringList &args)
{
    return desk::test::runProgram(QStringLiteral(DESKADMIN_PATH), args);
}

// A rowdesk registration of desk 1: an entry on the agents' column paid in cash.
using desk::test::registrations::cashEntry;

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The files of a folder but the engine's own companions of an open SQLite database, which come
// and go with its connections.
QStringList filesLeftIn(const QString &folder)
{
    QStringList files = entriesOf(folder);
    files.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    return files;
}

// The SQLite copy read by the engine itself: integrity, and a counter that agrees with the
// registrations it holds (a copy taken half-way through a posting would not).
void expectWholeSqliteCopy(const QString &file, int atLeast)
{
    const QString name = QStringLiteral("copia-letta");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("SELECT NumRegCassa1, (SELECT COUNT(*) FROM Movimenti), "
                                      "(SELECT COUNT(*) FROM Colonne), (SELECT COUNT(*) FROM "
                                      "Finanziario) FROM IntestazioneAgenzia")) &&
                q.next());
        const int counter = q.value(0).toInt();
        QVERIFY2(counter >= atLeast, qPrintable(QString::number(counter)));
        QCOMPARE(q.value(1).toInt(), counter);
        QCOMPARE(q.value(2).toInt(), counter);
        QCOMPARE(q.value(3).toInt(), counter);
    }
    QSqlDatabase::removeDatabase(name);
}

// A tool the test itself runs (restic init, age-keygen); its standard output.
QByteArray
runTool(const QString &program, const QStringList &args,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, args);
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        qFatal("%s: %s", qPrintable(program), tool.readAllStandardError().constData());
    return tool.readAllStandardOutput();
}

// A file only its owner reads, holding text.
QString secretFile(const QString &path, const QByteArray &text,
                   QFile::Permissions access = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    file.setPermissions(access);
    return path;
}

// Where a copy away from the books goes, set up as the administrator does: a folder on another
// disk; the same, with an age key pair (the public key in the alias file, the private one in a
// file of its own); a restic repository made with its password file.
QString setUpDestination(const TempAliases &aliases, const QString &kind)
{
    const QDir folder(aliases.folder());
    if (kind == QLatin1String("restic")) {
        const QString password = secretFile(folder.filePath(QStringLiteral("password-restic")),
                                            "una password lunga e segreta\n");
        const QString repository = folder.filePath(QStringLiteral("repository"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RESTIC_PASSWORD_FILE"), password);
        runTool(QStringLiteral("restic"),
                {QStringLiteral("--repo"), repository, QStringLiteral("init")}, environment);
        aliases.setBooksSetting(QStringLiteral("BACKUP_PASSWORD_FILE"), password);
        return QStringLiteral("restic:") + repository;
    }
    const QString disk = folder.filePath(QStringLiteral("altro-disco"));
    QDir().mkpath(disk);
    if (kind == QLatin1String("age")) {
        const QString identity = folder.filePath(QStringLiteral("chiave-age"));
        runTool(QStringLiteral("age-keygen"), {QStringLiteral("-o"), identity});
        QFile::setPermissions(identity, QFile::ReadOwner | QFile::WriteOwner);
        const QString recipient = QString::fromLatin1(
            runTool(QStringLiteral("age-keygen"), {QStringLiteral("-y"), identity}).trimmed());
        aliases.setBooksSetting(QStringLiteral("BACKUP_RECIPIENT"), recipient);
        aliases.setBooksSetting(QStringLiteral("BACKUP_IDENTITY_FILE"), identity);
    }
    return disk;
}

// The number of registrations a SQLite copy holds.
int registrationsIn(const QString &file)
{
    const QString name = QStringLiteral("copia-contata");
    int registrations = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM Movimenti")) && q.next())
            registrations = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return registrations;
}

// Whether a process runs (a process ended and not yet reaped does not).
bool processRunning(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.mid(end + 2, 1) != "Z";
}

// A process number no process has any more.
qint64 goneProcess()
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    done.waitForStarted();
    const qint64 pid = done.processId();
    done.waitForFinished();
    return pid;
}

} // namespace

class BackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupWhilePostingsRun_data() { TempAliases::addEngineRows(); }
    void backupWhilePostingsRun()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        for (int i = 0; i < 20; ++i)
            desk::posting::postRegistration(cashEntry(10.0 + i));

        const QString target = aliases.folder() + QStringLiteral("/copia");
        QProcess backup;
        startDeskAdmin(backup, {QStringLiteral("backup"), target});
        int posted = 20;
        while (backup.state() != QProcess::NotRunning || posted < 25) {
            desk::posting::postRegistration(cashEntry(1.0 + posted));
            ++posted;
            backup.waitForFinished(1);
        }
        const Outcome outcome = desk::test::finishProgram(backup);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(target), qPrintable(outcome.out));
        if (engine == Engine::Sqlite) {
            expectWholeSqliteCopy(target, 20);
        } else {
            QProcess list;
            list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), target});
            QVERIFY(list.waitForFinished(60000));
            QCOMPARE(list.exitCode(), 0);
            const QString contents = QString::fromLocal8Bit(list.readAllStandardOutput());
            QVERIFY2(contents.contains(QLatin1String("TABLE DATA public movimenti")),
                     qPrintable(contents));
        }
        QCOMPARE(entriesOf(aliases.folder()).filter(QStringLiteral("parziale")), QStringList());
    }

    // Without a file name the copy takes a dated name in the backup folder: beside the books,
    // or where BACKUP (any case) says.
    void backupGoesToTheBackupFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("accanto all'archivio") << QString() << QStringLiteral("copie");
        QTest::newRow("BACKUP") << QStringLiteral("BACKUP") << QStringLiteral("altrove/copie");
        QTest::newRow("backup minuscolo")
            << QStringLiteral("backup") << QStringLiteral("altrove/copie");
    }
    void backupGoesToTheBackupFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expectedFolder);
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        const QString folder = aliases.folder() + QLatin1Char('/') + expectedFolder;
        if (!setting.isEmpty()) {
            QFile ini(aliases.folder() + QStringLiteral("/aliases.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QByteArray text = ini.readAll();
            ini.close();
            text.replace("[FondoDatLocale]",
                         setting.toLatin1() + '=' + folder.toLocal8Bit() + "\n[FondoDatLocale]");
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(text);
        }
        const Outcome outcome = runDeskAdmin({QStringLiteral("backup")});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        const QStringList copies = entriesOf(folder);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^FondoDat-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.sqlite$"))
                .match(copies.first())
                .hasMatch(),
            qPrintable(copies.first()));
        QVERIFY2(outcome.out.contains(copies.first()), qPrintable(outcome.out));
        expectWholeSqliteCopy(QDir(folder).filePath(copies.first()), 1);
    }

    // The day's copy is taken once; the daily copies beyond the last thirty go, the
    // administrator's own copies stay.
    void dailyCopiesKeepTheLastThirty()
    {
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        const DailyBackup daily(AliasSettings::read(QString::fromLatin1(FondoDat)));
        const QDir copies(aliases.folder() + QStringLiteral("/copie"));
        QVERIFY(QDir().mkpath(copies.path()));
        const QDate today(2024, 12, 14);
        const QString ownCopy = QStringLiteral("FondoDat-2024-01-01-120000.sqlite");
        QStringList older{ownCopy};
        for (int back = 1; back <= 31; ++back)
            older << QFileInfo(daily.fileOf(today.addDays(-back))).fileName();
        for (const QString &name : older) {
            QFile file(copies.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each taken on the day it names.
            const QDate day = QDate::fromString(name.mid(9, 10), Qt::ISODate);
            if (day.isValid())
                QVERIFY(file.setFileTime(QDateTime(day, QTime(12, 0)),
                                         QFileDevice::FileModificationTime));
        }
        QVERIFY(daily.takeFor(today));
        QVERIFY(!daily.takeFor(today));
        const QStringList left = copies.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left.size(), 31);
        QCOMPARE(left.first(), ownCopy);
        QCOMPARE(left[1], QStringLiteral("FondoDat-2024-11-15.sqlite"));
        QCOMPARE(left.last(), QStringLiteral("FondoDat-2024-12-14.sqlite"));
        expectWholeSqliteCopy(copies.filePath(left.last()), 1);
    }

    // A clock that ran ahead left thirty daily copies named (and dated) for days to come: today's
    // copy is taken and kept, and the oldest of them by the time of taking goes.
    void dailyCopyOfTodayOutlivesCopiesNamedLater()
    {
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        const DailyBackup daily(AliasSettings::read(QString::fromLatin1(FondoDat)));
        const QDir copies(aliases.folder() + QStringLiteral("/copie"));
        QVERIFY(QDir().mkpath(copies.path()));
        const QDate today = QDate::currentDate();
        for (int ahead = 1; ahead <= DailyBackup::Kept; ++ahead) {
            QFile file(daily.fileOf(today.addDays(ahead)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(QDateTime(today.addDays(ahead), QTime(9, 0)),
                                     QFileDevice::FileModificationTime));
        }
        for (int start = 0; start < 2; ++start) {
            QCOMPARE(daily.takeFor(today), start == 0);
            const QStringList left = copies.entryList(QDir::Files);
            QCOMPARE(left.size(), DailyBackup::Kept);
            QVERIFY(left.contains(QFileInfo(daily.fileOf(today)).fileName()));
            QVERIFY(!left.contains(QFileInfo(daily.fileOf(today.addDays(1))).fileName()));
        }
        expectWholeSqliteCopy(daily.fileOf(today), 1);
    }

    // A copy that cannot be written whole: exit 1, the reason in Italian, nothing left under the
    // name asked for nor beside it, and whatever was there untouched.
    void unwritableCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("target"); // relative to the test folder, or absolute
        QTest::addColumn<QString>("reason");
        QTest::newRow("cartella mancante")
            << QStringLiteral("manca/copia.sqlite") << QStringLiteral("non esiste");
        QTest::newRow("cartella che è un file")
            << QStringLiteral("aliases.ini/copia.sqlite") << QStringLiteral("non esiste");
        QTest::newRow("una cartella")
            << QStringLiteral("cartella") << QStringLiteral("non è un file normale");
        QTest::newRow("un dispositivo")
            << QStringLiteral("/dev/null") << QStringLiteral("non è un file normale");
    }
    void unwritableCopyLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        QVERIFY(QDir(aliases.folder()).mkdir(QStringLiteral("cartella")));
        const QString path = QDir(aliases.folder()).filePath(target);
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList before = entriesOf(folder);
        const QStringList testFolderBefore = entriesOf(aliases.folder());

        const Outcome outcome = runDeskAdmin({QStringLiteral("backup"), path});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QLatin1String("Copia dell'archivio FondoDat non riuscita")),
                 qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(reason), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
        QCOMPARE(entriesOf(folder), before);
        QCOMPARE(entriesOf(aliases.folder()), testFolderBefore);
        if (path.startsWith(QLatin1String("/dev/"))) {
            struct stat info
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        }
        if (QFileInfo(path).isDir())
            QCOMPARE(entriesOf(path), QStringList());
    }
};

namespace {

QByteArray contentsOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The registrations the books hold, read as a program reads them; the books are let go after.
int registrationsInBooks()
{
    Query count(FondoDat, QStringLiteral("SELECT COUNT(*) AS Registrazioni FROM Movimenti"));
    count.open();
    const int registrations = count.integer(QStringLiteral("Registrazioni"));
    count.close();
    Database::closeAll();
    return registrations;
}

void cutInHalf(const QString &file)
{
    const QByteArray whole = contentsOf(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole.left(whole.size() / 2));
}

// Books of desk 1 with two sealed registrations, a copy of them taken by deskadmin (into a file,
// or away from the books: a folder, an age-encrypted file, a restic repository), then a third
// registration: restoring the copy brings the books back to two. The test lets the books go, as
// the programs must before a restore.
struct BooksWithCopy
{
    explicit BooksWithCopy(Engine engine, const QString &away = QString())
        : aliases(engine), sqlite(engine == Engine::Sqlite)
    {
        if (!away.isEmpty())
            destination = setUpDestination(aliases, away);
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        desk::posting::postRegistration(cashEntry(11.0));
        takeCopy();
        desk::posting::postRegistration(cashEntry(12.0));
        Database::closeAll();
    }

    void takeCopy()
    {
        Database::closeAll();
        const Outcome backup =
            runDeskAdmin(destination.isEmpty() ? QStringList{QStringLiteral("backup"), copy}
                                               : QStringList{QStringLiteral("backup"),
                                                             QStringLiteral("--to"), destination});
        if (backup.exitCode != 0)
            qFatal("copia non scritta: %s", qPrintable(backup.err));
    }

    TempAliases aliases;
    bool sqlite;
    QString destination;
    QString books = aliases.folder() + QStringLiteral("/FondoDat.sqlite");
    QString copy = aliases.folder() +
                   (sqlite ? QStringLiteral("/copia.sqlite") : QStringLiteral("/copia.dump"));
};

} // namespace

class RestoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The copy takes the books' place; the books it replaced are kept whole in the backup folder,
    // and the restored books pass the check.
    void goodCopyIsRestored_data() { TempAliases::addEngineRows(); }
    void goodCopyIsRestored()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        BooksWithCopy fixture(engine);
        const QFile::Permissions access = QFileInfo(fixture.books).permissions();
        if (fixture.sqlite)
            QVERIFY(access != QFileInfo(fixture.copy).permissions());
        const Outcome outcome = runDeskAdmin({QStringLiteral("restore"), fixture.copy});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err + outcome.out));
        QVERIFY2(outcome.out.contains(QStringLiteral("Esito: l'archivio è integro")),
                 qPrintable(outcome.out));
        QCOMPARE(registrationsInBooks(), 2);
        const QString copies = fixture.aliases.folder() + QStringLiteral("/copie");
        const QStringList kept = entriesOf(copies);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().contains(QLatin1String("-prima-del-ripristino.")),
                 qPrintable(kept.first()));
        QVERIFY2(outcome.out.contains(kept.first()), qPrintable(outcome.out));
        if (fixture.sqlite) {
            expectWholeSqliteCopy(QDir(copies).filePath(kept.first()), 3);
            QCOMPARE(entriesOf(fixture.aliases.folder()).filter(QStringLiteral("ripristino")),
                     QStringList());
            QCOMPARE(QFileInfo(fixture.books).permissions(), access);
        }
        const Outcome check = runDeskAdmin({QStringLiteral("check")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
        // The programs go on where the copy left off: the next registration is number 3.
        desk::posting::postRegistration(cashEntry(13.0));
        Query last(FondoDat, QStringLiteral("SELECT MAX(NumeroRegistrazione) AS Ultima FROM "
                                            "Movimenti"));
        last.open();
        QCOMPARE(last.integer(QStringLiteral("Ultima")), 3);
        last.close();
        // The search by text finds the copy's registrations and the one posted after it.
        QCOMPARE(desk::test::foundByText(1, QStringLiteral("versamento")), (QList<int>{3, 2, 1}));
    }

    // A copy that is not whole, not a copy of the books, not of this agency, or not passing the
    // check is refused with its reason; the books stay as they were (SQLite: byte for byte) and
    // nothing is left behind.
    void refusedCopyLeavesTheBooks_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        const auto row = [](Engine engine, const char *name) -> QTestData & {
            return QTest::newRow(
                qPrintable((engine == Engine::Sqlite ? QStringLiteral("SQLite: ")
                                                     : QStringLiteral("PostgreSQL: ")) +
                           QString::fromUtf8(name)));
        };
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const bool sqlite = engine == Engine::Sqlite;
            row(engine, "troncata")
                << engine << "truncate" << (sqlite ? "danneggiata" : "non è una copia");
            row(engine, "testo") << engine << "text"
                                 << (sqlite ? "non è un database SQLite" : "non è una copia");
            row(engine, "un'altra agenzia") << engine << "otherAgency"
                                            << "un'altra agenzia (AGENZIA DI PROVA)";
            row(engine, "alterata") << engine << "tampered"
                                    << "non supera il controllo: cassa 1";
            row(engine, "file mancante") << engine << "missing"
                                         << "non esiste";
            row(engine, "identità vuota") << engine << "blankIdentity"
                                          << "i dati dell'agenzia nella copia sono vuoti";
        }
        row(Engine::Sqlite, "giornale accanto alla copia") << Engine::Sqlite << "logBeside"
                                                           << "FondoDat-aperto.sqlite-wal";
        row(Engine::Sqlite, "un altro archivio") << Engine::Sqlite << "otherBooks"
                                                 << "mancano le tabelle";
        row(Engine::Sqlite, "l'archivio stesso") << Engine::Sqlite << "itself"
                                                 << "è l'archivio stesso";
        row(Engine::Sqlite, "cartella delle copie impossibile")
            << Engine::Sqlite << "noBackupFolder"
            << "impossibile conservare l'archivio attuale: Impossibile creare la cartella delle "
               "copie";
    }
    void refusedCopyLeavesTheBooks()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        DESK_SKIP_WITHOUT_SERVER(engine);
        BooksWithCopy fixture(engine);
        QString copy = fixture.copy;
        const auto onBooks = [&](const QString &sql) {
            fixture.aliases.exec(FondoDat, sql);
            Database::closeAll();
        };
        if (damage == QLatin1String("truncate")) {
            cutInHalf(copy);
        } else if (damage == QLatin1String("text")) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Cassa;Numero;Totale\n1;1;10,00\n");
        } else if (damage == QLatin1String("otherBooks")) {
            copy = fixture.aliases.folder() + QStringLiteral("/FondoDatLocale.sqlite");
        } else if (damage == QLatin1String("otherAgency")) {
            // The books now belong to another agency than the copy's.
            onBooks(QStringLiteral("UPDATE IntestazioneAgenzia SET PIva = '99999999999', "
                                   "DescrizioneAG = 'ALTRA AGENZIA'"));
        } else if (damage == QLatin1String("tampered")) {
            // A copy of books altered by hand: the check of the copy names it.
            onBooks(QStringLiteral("UPDATE Movimenti SET TotaleOperazione = 999 WHERE "
                                   "NumeroRegistrazione = 1"));
            fixture.takeCopy();
        } else if (damage == QLatin1String("blankIdentity")) {
            // A copy of books whose agency record names no one, as another agency's may be.
            onBooks(QStringLiteral("UPDATE IntestazioneAgenzia SET DescrizioneAG = ''"));
            fixture.takeCopy();
            onBooks(QStringLiteral("UPDATE IntestazioneAgenzia SET DescrizioneAG = 'AGENZIA DI "
                                   "PROVA'"));
        } else if (damage == QLatin1String("logBeside")) {
            // The file of open books copied as it is, its last transactions still in its log.
            copy = fixture.aliases.folder() + QStringLiteral("/FondoDat-aperto.sqlite");
            {
                QSqlDatabase open =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aperto"));
                open.setDatabaseName(fixture.copy);
                QVERIFY(open.open());
                QSqlQuery q(open);
                QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
                QVERIFY(q.exec(QStringLiteral("UPDATE Movimenti SET DescrizioneOperazione = "
                                              "'ULTIMA' WHERE NumeroRegistrazione = 2")));
                QVERIFY(QFile::copy(fixture.copy, copy));
                QVERIFY(QFile::copy(fixture.copy + QStringLiteral("-wal"),
                                    copy + QStringLiteral("-wal")));
                QVERIFY(QFileInfo(copy + QStringLiteral("-wal")).size() > 0);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("aperto"));
        } else if (damage == QLatin1String("itself")) {
            copy = fixture.books;
        } else if (damage == QLatin1String("missing")) {
            copy = fixture.aliases.folder() + QStringLiteral("/manca.sqlite");
        } else if (damage == QLatin1String("noBackupFolder")) {
            // The books cannot be kept: the backup folder would be inside a file.
            QFile ini(fixture.aliases.folder() + QStringLiteral("/aliases.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QByteArray text = ini.readAll();
            ini.close();
            text.replace("[FondoDatLocale]",
                         "BACKUP=" + ini.fileName().toLocal8Bit() + "/copie\n[FondoDatLocale]");
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(text);
        }
        const QByteArray booksBefore = contentsOf(fixture.books);
        const QStringList folderBefore = filesLeftIn(fixture.aliases.folder());

        const Outcome outcome = runDeskAdmin({QStringLiteral("restore"), copy});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QLatin1String("rifiutato")), qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(reason), qPrintable(outcome.err + outcome.out));
        QVERIFY2(outcome.err.contains(QStringLiteral("L'archivio FondoDat è rimasto com'era")),
                 qPrintable(outcome.err));
        if (fixture.sqlite)
            QVERIFY(contentsOf(fixture.books) == booksBefore);
        QCOMPARE(filesLeftIn(fixture.aliases.folder()), folderBefore);
        QCOMPARE(registrationsInBooks(), 3);
    }

    // A copy sent away from the books (a folder on another disk, the same encrypted with age, a
    // restic repository) is proved to restore there, and restored from there.
    void copyAwayIsRestored_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("away");
        for (Engine engine : {Engine::Sqlite, Engine::Postgres})
            for (const char *away : {"cartella", "age", "restic"})
                QTest::newRow(
                    qPrintable((engine == Engine::Sqlite ? QStringLiteral("SQLite: ")
                                                         : QStringLiteral("PostgreSQL: ")) +
                               QLatin1String(away)))
                    << engine << QString::fromLatin1(away);
    }
    void copyAwayIsRestored()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, away);
        DESK_SKIP_WITHOUT_SERVER(engine);
        BooksWithCopy fixture(engine, away);
        if (away != QLatin1String("restic")) {
            const QStringList sent = entriesOf(fixture.destination);
            QCOMPARE(sent.size(), 1);
            const QByteArray head =
                contentsOf(QDir(fixture.destination).filePath(sent.first())).left(21);
            if (away == QLatin1String("age")) {
                QVERIFY2(sent.first().endsWith(QLatin1String(".age")), qPrintable(sent.first()));
                QCOMPARE(head, QByteArray("age-encryption.org/v1"));
            } else {
                QVERIFY(head.startsWith(fixture.sqlite ? QByteArray("SQLite format 3")
                                                       : QByteArray("PGDMP")));
            }
        }
        const Outcome verified = runDeskAdmin(
            {QStringLiteral("verify-backup"), QStringLiteral("--from"), fixture.destination});
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.err + verified.out));
        QVERIFY2(verified.out.contains(QLatin1String("si ripristina")), qPrintable(verified.out));
        QCOMPARE(registrationsInBooks(), 3);

        const Outcome restored = runDeskAdmin(
            {QStringLiteral("restore"), QStringLiteral("--from"), fixture.destination});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err + restored.out));
        QCOMPARE(registrationsInBooks(), 2);
        const QString copies = fixture.aliases.folder() + QStringLiteral("/copie");
        QCOMPARE(entriesOf(copies).filter(QStringLiteral("-prima-del-ripristino.")).size(), 1);
        for (const QString &folder : {fixture.aliases.folder(), copies})
            QCOMPARE(entriesOf(folder).filter(QStringLiteral(".ripristino-")), QStringList());
    }

    // A copy sent to a folder never replaces one there, one taken in the same second included:
    // it takes the next free name.
    void copyAwayReplacesNone()
    {
        TempAliases aliases;
        aliases.addAgency();
        Database::closeAll();
        const QString destination = setUpDestination(aliases, QStringLiteral("cartella"));
        QStringList taken;
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = 0; second < 4; ++second) {
            const QString name =
                QStringLiteral("FondoDat-%1.sqlite")
                    .arg(now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
            secretFile(QDir(destination).filePath(name), "da non toccare");
            taken << name;
        }
        const Outcome sent =
            runDeskAdmin({QStringLiteral("backup"), QStringLiteral("--to"), destination});
        QVERIFY2(sent.exitCode == 0, qPrintable(sent.err + sent.out));
        for (const QString &name : taken)
            QCOMPARE(contentsOf(QDir(destination).filePath(name)), QByteArray("da non toccare"));
        QStringList copies = entriesOf(destination);
        for (const QString &name : taken)
            copies.removeAll(name);
        QCOMPARE(copies.size(), 1);
        QVERIFY(
            contentsOf(QDir(destination).filePath(copies.first())).startsWith("SQLite format 3"));
        QVERIFY2(sent.out.contains(copies.first()), qPrintable(sent.out));
    }

    // A copy that meets a full disk says so, not Qt's "Unknown error".
    void copyOntoFullDiskSaysSo()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("il sistema non ha /dev/full");
        QString why;
        QVERIFY(!desk::store::copyIntoFile(QCoreApplication::applicationFilePath(), full, why));
        QCOMPARE(why, QStringLiteral("il disco è pieno"));
    }

    // The repository's password reaches restic only from a file no one else may read; the
    // password itself in the alias file, a file others may read, or no password at all refuse
    // the copy, and nothing goes into the repository.
    void unsafeRepositoryPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file leggibile da altri") << "shared"
                                                 << "chmod 600";
        QTest::newRow("password nel file degli alias") << "written"
                                                       << "non va scritta nel file degli alias";
        QTest::newRow("nessuna password") << "none"
                                          << "manca la password del repository";
    }
    void unsafeRepositoryPasswordIsRefused()
    {
        QFETCH(QString, setting);
        QFETCH(QString, reason);
        TempAliases aliases;
        aliases.addAgency();
        Database::closeAll();
        const QString destination = setUpDestination(aliases, QStringLiteral("restic"));
        const QString password = aliases.folder() + QStringLiteral("/password-restic");
        if (setting == QLatin1String("shared"))
            QFile::setPermissions(password, QFile::permissions(password) | QFile::ReadOther);
        else if (setting == QLatin1String("written"))
            aliases.setBooksSetting(QStringLiteral("BACKUP_PASSWORD"),
                                    QStringLiteral("una password lunga e segreta"));
        else
            aliases.setBooksSetting(QStringLiteral("BACKUP_PASSWORD_FILE"), QString());
        qunsetenv("RESTIC_PASSWORD_FILE");

        const Outcome refused =
            runDeskAdmin({QStringLiteral("backup"), QStringLiteral("--to"), destination});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
        QFile::setPermissions(password, QFile::ReadOwner | QFile::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RESTIC_PASSWORD_FILE"), password);
        const QByteArray snapshots =
            runTool(QStringLiteral("restic"),
                    {QStringLiteral("--repo"), destination.mid(7), QStringLiteral("snapshots"),
                     QStringLiteral("--json")},
                    environment);
        QCOMPARE(QJsonDocument::fromJson(snapshots).array().size(), 0);
    }

    // deskadmin verify-backup restores the latest copy into a scratch place and checks it as a
    // restore does; the menu's line follows: verified, a newer copy not yet verified, a latest
    // copy that does not restore.
    void damagedLatestCopyIsReported()
    {
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        Database::closeAll();
        const CopyRecord record(AliasSettings::read(QString::fromLatin1(FondoDat)));
        QCOMPARE(record.statusLine(),
                 QStringLiteral("Attenzione: l'ultima copia non è stata verificata"));
        QCOMPARE(runDeskAdmin({QStringLiteral("backup")}).exitCode, 0);
        const Outcome verified = runDeskAdmin({QStringLiteral("verify-backup")});
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.err + verified.out));
        QVERIFY2(verified.out.contains(QLatin1String("si ripristina")), qPrintable(verified.out));
        QVERIFY2(record.statusLine().startsWith(QLatin1String("Ultima copia verificata: ")),
                 qPrintable(record.statusLine()));

        QCOMPARE(runDeskAdmin({QStringLiteral("backup")}).exitCode, 0);
        QCOMPARE(record.statusLine(),
                 QStringLiteral("Attenzione: l'ultima copia non è stata verificata"));
        const QString latest =
            CopyRecord::latestCopy(AliasSettings::read(QString::fromLatin1(FondoDat)));
        cutInHalf(latest);
        const Outcome damaged = runDeskAdmin({QStringLiteral("verify-backup")});
        QCOMPARE(damaged.exitCode, 1);
        QVERIFY2(damaged.err.contains(QLatin1String("non si ripristina")) ||
                     damaged.out.contains(QLatin1String("non si ripristina")),
                 qPrintable(damaged.err + damaged.out));
        QVERIFY2(record.statusLine().startsWith(
                     QLatin1String("Attenzione: l'ultima copia non si ripristina")),
                 qPrintable(record.statusLine()));
        QCOMPARE(registrationsInBooks(), 1);
    }

    // A restore loses nothing and leaves nothing: two restores of the same second keep both the
    // books they replaced, never a file already there; a copy taken before the later tables
    // existed is brought up to date and sealed, marked as sealed later; what a killed restore
    // left is removed by the next one; and pg_restore dies with deskadmin, so the books stay as
    // they were.
    void restoreLosesNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("scenario");
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString name = engine == Engine::Sqlite ? QStringLiteral("SQLite: ")
                                                          : QStringLiteral("PostgreSQL: ");
            QTest::newRow(qPrintable(name + "stesso secondo")) << engine << "sameSecond";
            QTest::newRow(qPrintable(name + "copia di una versione precedente"))
                << engine << "olderCopy";
            QTest::newRow(qPrintable(name + "ripristino interrotto")) << engine << "killed";
        }
    }
    void restoreLosesNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, scenario);
        DESK_SKIP_WITHOUT_SERVER(engine);
        BooksWithCopy fixture(engine);
        const QString copies = fixture.aliases.folder() + QStringLiteral("/copie");
        QVERIFY(QDir().mkpath(copies));
        const QString extension =
            fixture.sqlite ? QStringLiteral(".sqlite") : QStringLiteral(".dump");
        const auto restore = [&] {
            return runDeskAdmin({QStringLiteral("restore"), fixture.copy});
        };

        if (scenario == QLatin1String("sameSecond")) {
            // The names the books replaced would take in the next seconds are taken already.
            QStringList taken;
            const QDateTime now = QDateTime::currentDateTime();
            for (int second = 0; second < 4; ++second) {
                const QString name =
                    QStringLiteral("FondoDat-%1-prima-del-ripristino%2")
                        .arg(now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd-HHmmss")),
                             extension);
                secretFile(QDir(copies).filePath(name), "da non toccare");
                taken << name;
            }
            for (int i = 0; i < 2; ++i) {
                const Outcome restored = restore();
                QVERIFY2(restored.exitCode == 0, qPrintable(restored.err + restored.out));
            }
            for (const QString &name : taken)
                QCOMPARE(contentsOf(QDir(copies).filePath(name)), QByteArray("da non toccare"));
            QStringList kept = entriesOf(copies).filter(QStringLiteral("-prima-del-ripristino"));
            for (const QString &name : taken)
                kept.removeAll(name);
            QCOMPARE(kept.size(), 2);
            if (fixture.sqlite) {
                QList<int> held;
                for (const QString &name : kept)
                    held << registrationsIn(QDir(copies).filePath(name));
                std::sort(held.begin(), held.end());
                QCOMPARE(held, (QList<int>{2, 3}));
            }
            QCOMPARE(registrationsInBooks(), 2);
        } else if (scenario == QLatin1String("olderCopy")) {
            // Books of a version before the closings, the seals, the record of the tables'
            // changes and the card payments, copied; then the suite is updated and the tables
            // made.
            for (const char *table :
                 {"SigilliChiusure", "SigilliRegistrazioni", "Chiusure", "ModificheArchivi",
                  "PagamentiCarta", "CircuitiCarta", "TerminaliPos"})
                fixture.aliases.exec(FondoDat,
                                     QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
            // nor the index of the registrations' texts
            const QStringList textIndex =
                fixture.sqlite
                    ? QStringList{"DROP TRIGGER TestiMovimenti_Movimenti",
                                  "DROP TRIGGER TestiMovimenti_Titoli", "DROP TABLE TestiMovimenti"}
                    : QStringList{"DROP INDEX Movimenti_Descrizione_trgm",
                                  "DROP INDEX Titoli_Cognome_trgm"};
            for (const QString &statement : textIndex)
                fixture.aliases.exec(FondoDat, statement);
            fixture.takeCopy();
            QCOMPARE(runDeskAdmin({QStringLiteral("init")}).exitCode, 0);
            const Outcome restored = restore();
            QVERIFY2(restored.exitCode == 0, qPrintable(restored.err + restored.out));
            QVERIFY2(restored.out.contains(QLatin1String("versione precedente")),
                     qPrintable(restored.out));
            QCOMPARE(registrationsInBooks(), 3);
            Query seals(FondoDat, QStringLiteral("SELECT COUNT(*) AS Sigilli, SUM(CASE WHEN "
                                                 "SigillatoDopo THEN 1 ELSE 0 END) AS Dopo FROM "
                                                 "SigilliRegistrazioni"));
            seals.open();
            QCOMPARE(seals.integer(QStringLiteral("Sigilli")), 3);
            QCOMPARE(seals.integer(QStringLiteral("Dopo")), 3);
            seals.close();
            QCOMPARE(desk::test::foundByText(1, QStringLiteral("versamento")),
                     (QList<int>{3, 2, 1}));
            Database::closeAll();
            const Outcome check = runDeskAdmin({QStringLiteral("check")});
            QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        } else if (fixture.sqlite) {
            // Killed while it checks the copy: its scratch folder stays beside the books.
            QProcess killed;
            startDeskAdmin(killed, {QStringLiteral("restore"), fixture.copy});
            const auto scratch = [&] {
                return entriesOf(fixture.aliases.folder()).filter(QStringLiteral(".ripristino-"));
            };
            while (killed.state() != QProcess::NotRunning && scratch().isEmpty())
                QTest::qWait(1);
            killed.kill();
            killed.waitForFinished();
            QVERIFY(!scratch().isEmpty());
            QCOMPARE(registrationsInBooks(), 3);
            // A partial copy of a process gone, and one of this process still at work.
            const QString mark = scratchMark();
            const QString gone = QStringLiteral(".FondoDat-x.sqlite.%1-%2.abcdef.parziale")
                                     .arg(goneProcess())
                                     .arg(mark.section(QLatin1Char('-'), 1));
            const QString working =
                QStringLiteral(".FondoDat-y.sqlite.%1.abcdef.parziale").arg(mark);
            secretFile(QDir(copies).filePath(gone), "mezza copia");
            secretFile(QDir(copies).filePath(working), "copia in corso");

            const Outcome restored = restore();
            QVERIFY2(restored.exitCode == 0, qPrintable(restored.err + restored.out));
            QVERIFY2(restored.out.contains(QLatin1String("interrotti")), qPrintable(restored.out));
            QCOMPARE(scratch(), QStringList());
            QCOMPARE(entriesOf(copies).filter(QStringLiteral(".parziale")), QStringList{working});
            QCOMPARE(registrationsInBooks(), 2);
        } else {
            // pg_restore held before it replaces the books, then deskadmin killed: pg_restore
            // must die with it instead of replacing the books with nobody told.
            const QString tools = fixture.aliases.folder() + QStringLiteral("/strumenti");
            QVERIFY(QDir().mkpath(tools));
            const QString started = tools + QStringLiteral("/pg_restore.pid");
            secretFile(
                tools + QStringLiteral("/pg_restore"),
                QStringLiteral("#!/bin/sh\ncase \"$*\" in *--clean*) echo $$ > %1; sleep 3;; "
                               "esac\nexec %2 \"$@\"\n")
                    .arg(started, QStandardPaths::findExecutable(QStringLiteral("pg_restore")))
                    .toLocal8Bit(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcess killed;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"),
                               tools + QLatin1Char(':') +
                                   environment.value(QStringLiteral("PATH")));
            killed.setProcessEnvironment(environment);
            killed.start(QStringLiteral(DESKADMIN_PATH), {QStringLiteral("restore"), fixture.copy});
            QTRY_VERIFY_WITH_TIMEOUT(
                QFileInfo(started).size() > 0 || killed.state() == QProcess::NotRunning, 60000);
            QVERIFY2(killed.state() != QProcess::NotRunning,
                     killed.readAllStandardError().constData());
            const qint64 restoring = contentsOf(started).trimmed().toLongLong();
            killed.kill();
            killed.waitForFinished();
            QTRY_VERIFY_WITH_TIMEOUT(!processRunning(restoring), 30000);
            QCOMPARE(registrationsInBooks(), 3);

            // The next restore drops the scratch database the killed one left.
            const Outcome restored = restore();
            QVERIFY2(restored.exitCode == 0, qPrintable(restored.err + restored.out));
            QVERIFY2(restored.out.contains(QLatin1String("Rimosso il database di prova")),
                     qPrintable(restored.out));
            QCOMPARE(registrationsInBooks(), 2);
        }
    }

    // A program with the books open (here: this process) keeps the restore away; SQLite books
    // being restored keep the programs away.
    void restoreAndProgramsExcludeEachOther_data() { TempAliases::addEngineRows(); }
    void restoreAndProgramsExcludeEachOther()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        BooksWithCopy fixture(engine);
        Database::of(FondoDat);
        const Outcome refused = runDeskAdmin({QStringLiteral("restore"), fixture.copy});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("ha aperto l'archivio FondoDat")),
                 qPrintable(refused.err));
        QCOMPARE(registrationsInBooks(), 3);
        if (!fixture.sqlite)
            return;

        const BooksInUse::Hold restoring = BooksInUse::takeAlone(fixture.books);
        const Outcome kept = runDeskAdmin({QStringLiteral("check")});
        QCOMPARE(kept.exitCode, 1);
        QVERIFY2(kept.err.contains(QStringLiteral("L'archivio FondoDat è in ripristino")),
                 qPrintable(kept.err));
    }
};

namespace {

const QDate WorkingDay(2024, 12, 14);

struct SealRow
{
    int sequence;
    int number;
    QString previous;
    QString seal;
    bool later;
};

QList<SealRow> sealRows()
{
    Query q(FondoDat, QStringLiteral("SELECT Progressivo, NumeroRegistrazione, "
                                     "SigilloPrecedente, Sigillo, SigillatoDopo FROM "
                                     "SigilliRegistrazioni WHERE Cassa = 1 ORDER BY Progressivo"));
    q.open();
    QList<SealRow> rows;
    for (bool row = q.onRow(); row; row = q.next())
        rows << SealRow{q.integer(QStringLiteral("Progressivo")),
                        q.integer(QStringLiteral("NumeroRegistrazione")),
                        q.text(QStringLiteral("SigilloPrecedente")),
                        q.text(QStringLiteral("Sigillo")),
                        q.value(QStringLiteral("SigillatoDopo")).toBool()};
    q.close();
    return rows;
}

// Books with registrations 1 to count of desk 1, each sealed as it was posted.
void postEntries(int count)
{
    for (int i = 1; i <= count; ++i)
        desk::posting::postRegistration(cashEntry(9.0 + i));
}

} // namespace

class SealTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every posting writes its seal with its rows, chained to the desk's previous seal.
    void everyPostingIsSealedInChain_data() { TempAliases::addEngineRows(); }
    void everyPostingIsSealedInChain()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(3);
        const QList<SealRow> rows = sealRows();
        QCOMPARE(rows.size(), 3);
        QString previous;
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].sequence, i + 1);
            QCOMPARE(rows[i].number, i + 1);
            QCOMPARE(rows[i].previous, previous);
            QVERIFY(!rows[i].later);
            QCOMPARE(rows[i].seal.size(), 64);
            const QByteArray text = desk::posting::sealHeader(i + 1, false) +
                                    desk::posting::sealedText({1, i + 1, WorkingDay});
            QCOMPARE(desk::posting::sealOf(previous, text), rows[i].seal);
            previous = rows[i].seal;
        }
        const QByteArray second = desk::posting::sealedText({1, 2, WorkingDay});
        // NULL (Spef never typed) written apart from an empty text.
        QVERIFY2(second.contains("\nColonne|1|2|2024-12-14|AGEN|00000000|0000000000|VERSAMENTO|"
                                 "11|0|\\N|VS01\n"),
                 second.constData());
        QVERIFY2(second.contains("|VS01|0|11|0|0\n"), second.constData()); // the drawer row
    }

    // The seal a posting writes is made from the rows it writes, without reading them back: it
    // must be the seal of those rows as the books hold them, whatever the values (separators in
    // texts, a text longer than its field, empty texts and dates, amounts in Lire, bills and an
    // advance, transfers and cheques) and for the reversal that writes bills again after them.
    // PostgreSQL books post through their posting function; books without it (set up by an
    // older version) statement by statement, with the same rows and seals.
    void sealAtPostingIsTheSealOfTheStoredRows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("postingFunction");
        QTest::newRow("SQLite") << Engine::Sqlite << false;
        QTest::newRow("PostgreSQL") << Engine::Postgres << true;
        QTest::newRow("PostgreSQL, senza funzione") << Engine::Postgres << false;
    }
    void sealAtPostingIsTheSealOfTheStoredRows()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, postingFunction);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        if (engine == Engine::Postgres && !postingFunction)
            aliases.exec(FondoDat, QStringLiteral("DROP FUNCTION %1")
                                       .arg(QLatin1String(desk::store::PostingFunction)));
        QCOMPARE(Database::of(FondoDat).functionExists(QLatin1String(desk::store::PostingFunction)),
                 postingFunction);
        Registration r = cashEntry(300.0);
        r.description = QStringLiteral("PAGAMENTO | CON \\ E UNA DESCRIZIONE TROPPO LUNGA");
        r.agent.clear();
        r.columnRows[0].description = QStringLiteral("RIGA\nSU DUE");
        r.columnRows[0].spef = QStringLiteral("S");
        desk::posting::PremiumBill paid{QStringLiteral("00001234"),
                                        QStringLiteral("0000000001"),
                                        QStringLiteral("13"),
                                        QDate(2024, 12, 1),
                                        QStringLiteral("Z1"),
                                        100.0,
                                        0.5,
                                        QString(),
                                        QStringLiteral("I"),
                                        QStringLiteral("ASSI")};
        desk::posting::PremiumBill advance = paid;
        advance.bill = QStringLiteral("0000000002");
        advance.due = QDate();
        advance.outcome = QStringLiteral("A");
        r.policies << desk::posting::PolicyPayment{
            paid.policy, QStringLiteral("ROSSI | MARIO"), {paid, advance}};
        r.collectionDate = QDate(2024, 12, 14);
        r.total = 300.0 + 100.0;
        r.settlement.drawer = {193627.0, 250.0, 0.0, 0.1};
        r.settlement.transfers << desk::posting::BankTransfer{QStringLiteral("030601600"),
                                                              QStringLiteral("1000"),
                                                              QDate(2024, 12, 15), QDate(), 49.9};
        r.settlement.cheques << desk::posting::Cheque{"03069", "01234",   "",  "B", QDate(),
                                                      "BANCA", QString(), 0.0, 0.1};
        r.squaring = desk::posting::SquaringChoice::Forza;
        const int number = desk::posting::postRegistration(r).number;
        const auto original = desk::posting::readBooksRegistration(1, number, WorkingDay);
        QVERIFY(original);
        QCOMPARE(original->bills.size(), 2);
        desk::posting::postReversal(desk::posting::reversalOf(*original, 1));

        const QList<SealRow> rows = sealRows();
        QCOMPARE(rows.size(), 2);
        QString previous;
        for (const SealRow &row : rows) {
            QCOMPARE(row.previous, previous);
            const QByteArray text = desk::posting::sealHeader(row.sequence, false) +
                                    desk::posting::sealedText({1, row.number, WorkingDay});
            QCOMPARE(desk::posting::sealOf(previous, text), row.seal);
            previous = row.seal;
        }
        QVERIFY2(desk::posting::sealedText({1, number, WorkingDay})
                     .contains("|PAGAMENTO \\| CON \\\\ E UNA DESCRI|"),
                 "the header's description is sealed as stored, cut to its field");
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
    }

    // An amount is sealed in the shortest text that reads back as it, as QString::number writes
    // it: the seals made by earlier versions, and the books' own posting function, keep to it.
    void amountsAreSealedInTheirShortestText_data()
    {
        QTest::addColumn<double>("amount");
        for (const double amount : {0.0, -0.0, 0.1, 10.5, -49.9, 100000.0, 1234567.89, 5e-324,
                                    123456789012345.6, 1e15, 1.5e17, -4.7814309947395891e19})
            QTest::newRow(std::signbit(amount) && amount == 0.0
                              ? "-0"
                              : qPrintable(QString::number(amount, 'g', 17)))
                << amount;
    }
    void amountsAreSealedInTheirShortestText()
    {
        QFETCH(double, amount);
        const desk::store::TableDef &finanziario = *Schema::find(QStringLiteral("Finanziario"));
        QVariantList row(finanziario.fields.size());
        row[finanziario.indexOf(QStringLiteral("ContanteEuro"))] = amount;
        QCOMPARE(desk::posting::sealedLineAfterKey(finanziario, row)
                     .split(QLatin1Char('|'))
                     .at(finanziario.indexOf(QStringLiteral("ContanteEuro")) - 2),
                 QString::number(amount, 'g', QLocale::FloatingPointShortest));
    }

    // The text a seal covers reads the same from both engines, so a copy moved from one to the
    // other keeps its seals.
    void sealedTextIsTheSameOnBothEngines()
    {
        DESK_SKIP_WITHOUT_SERVER(Engine::Postgres);
        QByteArray texts[2];
        int i = 0;
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            TempAliases aliases(engine);
            aliases.addAgency();
            Registration r = cashEntry(1234.56);
            r.settlement.drawer.cashEuro = 1234.46;
            r.settlement.drawer.chequesEuro = 0.1;
            r.settlement.cheques << desk::posting::Cheque{"03069",
                                                          "01234",
                                                          "000000123456",
                                                          "B",
                                                          QDate(2024, 12, 10),
                                                          "BANCA | DI \\PROVA",
                                                          "FILIALE",
                                                          0.0,
                                                          0.1};
            desk::posting::postRegistration(r);
            aliases.exec(FondoDat, QStringLiteral("UPDATE Movimenti SET DataOperazione = "
                                                  "'2024-12-14', OraOperazione = '10:11:12'"));
            texts[i++] = desk::posting::sealedText({1, 1, WorkingDay});
        }
        QCOMPARE(texts[1], texts[0]);
        QVERIFY2(texts[0].contains("|1234.56|"), texts[0].constData());
        QVERIFY2(texts[0].contains("BANCA \\| DI \\\\PROVA"), texts[0].constData());
    }

    // Registrations without a seal (posted before the seals) are sealed by deskadmin seal in
    // number order after the chain's end, marked as sealed later; then the books check clean.
    void sealCommandSealsTheUnsealed_data() { TempAliases::addEngineRows(); }
    void sealCommandSealsTheUnsealed()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(3);
        aliases.exec(FondoDat, QStringLiteral("DELETE FROM SigilliRegistrazioni"));
        desk::posting::postRegistration(cashEntry(50.0));
        Database::closeAll();

        const Outcome sealed = runDeskAdmin({QStringLiteral("seal")});
        QVERIFY2(sealed.exitCode == 0, qPrintable(sealed.err));
        QVERIFY2(sealed.out.contains(QLatin1String("Sigillate 3 registrazioni")),
                 qPrintable(sealed.out));
        const QList<SealRow> rows = sealRows();
        QCOMPARE(rows.size(), 4);
        const QList<int> order{4, 1, 2, 3};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].number, order[i]);
            QCOMPARE(rows[i].later, i > 0);
            QCOMPARE(rows[i].previous, i == 0 ? QString() : rows[i - 1].seal);
        }
        const Outcome again = runDeskAdmin({QStringLiteral("seal")});
        QVERIFY2(again.out.contains(QStringLiteral("già il suo sigillo")), qPrintable(again.out));
        const Outcome check = runDeskAdmin({QStringLiteral("check")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    }
};

// deskadmin check against books altered by hand in each way: every fault named with its desk
// and number, nothing else reported, exit 1; clean books exit 0.
class CheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The check and the day's report read the books in one snapshot: a workstation posting all
    // the while never makes a registration look deleted or its seal broken.
    void readWhilePostingsRun_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("clean");
        const QStringList check{QStringLiteral("check")};
        const QStringList report{QStringLiteral("report"), QStringLiteral("--desk"),
                                 QStringLiteral("1"), QStringLiteral("--date"),
                                 QStringLiteral("2024-12-14")};
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const char *name = engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
            QTest::addRow("%s: check", name)
                << engine << check << QStringLiteral("Esito: l'archivio è integro");
            QTest::addRow("%s: chiusura", name)
                << engine << report << QStringLiteral("Sigilli della giornata: integri");
        }
    }
    void readWhilePostingsRun()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, command);
        QFETCH(QString, clean);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(200);
        for (int run = 0; run < 3; ++run) {
            QProcess reader;
            startDeskAdmin(reader, command);
            int posted = 0;
            while (reader.state() != QProcess::NotRunning || posted < 5) {
                desk::posting::postRegistration(cashEntry(1.0 + posted));
                ++posted;
                reader.waitForFinished(1);
            }
            const Outcome outcome = desk::test::finishProgram(reader);
            QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.out + outcome.err));
            QVERIFY2(outcome.out.contains(clean), qPrintable(outcome.out));
            QVERIFY2(!outcome.out.contains(QStringLiteral("ERRORE")), qPrintable(outcome.out));
        }
    }

    // A registration changed and every seal from it on computed again, as anyone can who knows
    // the rule: the chain holds in itself, but an earlier copy and a closing's printed head
    // name it.
    void rewrittenChainIsNamed_data() { TempAliases::addEngineRows(); }
    void rewrittenChainIsNamed()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(5);
        const desk::closedesk::RecordedClosing closing =
            desk::closedesk::RecordedClosing::record(1, WorkingDay, desk::closedesk::DrawerCount());
        const QString head = closing.report.head;
        QVERIFY2(head.contains(QStringLiteral("della cassa 1: n. 00005, sigillo ")),
                 qPrintable(head));
        const QString given = head.section(QStringLiteral("--head "), 1).chopped(1);
        QCOMPARE(given.section(QLatin1Char(':'), 1), closing.headSeal.left(12));
        Database::closeAll();
        const QString copy = aliases.folder() + QStringLiteral("/copia-precedente");
        QCOMPARE(runDeskAdmin({QStringLiteral("backup"), copy}).exitCode, 0);
        const Outcome before = runDeskAdmin({QStringLiteral("check"), QStringLiteral("--head"),
                                             given, QStringLiteral("--against"), copy});
        QVERIFY2(before.exitCode == 0, qPrintable(before.out + before.err));
        QVERIFY2(before.out.contains(QStringLiteral("i libri portano alla testa n. 5")),
                 qPrintable(before.out));
        // The five registrations' and the closing's.
        QVERIFY2(before.out.contains(QStringLiteral("i 6 sigilli della copia sono nei libri")),
                 qPrintable(before.out));

        // Registration 3 grows by 100 in every row, and seals 3 to 5 and the closing's are made
        // again over it.
        aliases.exec(FondoDat,
                     QStringLiteral("UPDATE Movimenti SET TotaleOperazione = "
                                    "TotaleOperazione + 100 WHERE NumeroRegistrazione = 3"));
        aliases.exec(FondoDat, QStringLiteral("UPDATE Colonne SET ColonnaEntrata = ColonnaEntrata "
                                              "+ 100 WHERE NumeroRegistrazione = 3"));
        aliases.exec(FondoDat, QStringLiteral("UPDATE Finanziario SET ContanteEuro = ContanteEuro "
                                              "+ 100 WHERE NumeroRegistrazione = 3"));
        aliases.exec(FondoDat, QStringLiteral("DELETE FROM SigilliRegistrazioni WHERE "
                                              "NumeroRegistrazione >= 3 OR "
                                              "NumeroRegistrazione < 0"));
        {
            Transaction transaction(FondoDat);
            for (int number = 3; number <= 5; ++number)
                desk::posting::sealRegistration({1, number, WorkingDay},
                                                desk::posting::SealMoment::AtPosting);
            desk::posting::sealClosingTaken(1, closing.number, WorkingDay);
            transaction.commit();
        }
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
        Database::closeAll();
        const Outcome after = runDeskAdmin({QStringLiteral("check"), QStringLiteral("--head"),
                                            given, QStringLiteral("--against"), copy});
        QCOMPARE(after.exitCode, 1);
        QVERIFY2(after.out.contains(QStringLiteral("i libri non portano più alla testa n. 5")),
                 qPrintable(after.out));
        QVERIFY2(after.out.contains(QStringLiteral("ERRORE cassa 1 n. 3 del 14/12/2024: primo "
                                                   "sigillo che differisce dalla copia")),
                 qPrintable(after.out));
        // The closing recorded before says so without being told the head.
        QVERIFY2(after.out.contains(QStringLiteral("cassa 1 chiusura n. 1 del 14/12/2024: la "
                                                   "catena dei sigilli non porta più")),
                 qPrintable(after.out));
    }

    // The check reads every row of the books in one walk, whatever its key: rows of a desk the
    // agency keeps no counter for and rows after a desk's last registration are named as the
    // registrations' are.
    void rowsBeyondTheDesksAreNamed_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<QString>("error");
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString name = engine == Engine::Sqlite ? QStringLiteral("SQLite: ")
                                                          : QStringLiteral("PostgreSQL: ");
            QTest::newRow(qPrintable(name + "riga di una cassa senza contatore"))
                << engine
                << "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                   "ColonnaEntrata) VALUES (7, 1, '2024-12-14', 5)"
                << "cassa 7 n. 1 del 14/12/2024: 1 righe di Colonne senza la registrazione";
            QTest::newRow(qPrintable(name + "riga dopo l'ultima registrazione"))
                << engine
                << "INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, "
                   "ContanteEuro) VALUES (1, 99, '2024-12-14', 5)"
                << "cassa 1 n. 99 del 14/12/2024: 1 righe di Finanziario senza la registrazione";
            QTest::newRow(qPrintable(name + "registrazione di una cassa senza contatore"))
                << engine
                << "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, "
                   "TotaleOperazione) VALUES (7, 1, '2024-12-14', 10)"
                << "cassa 7 n. 1 del 14/12/2024: totale 10,00, righe di colonna 0,00";
        }
    }
    void rowsBeyondTheDesksAreNamed()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tampering);
        QFETCH(QString, error);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(3);
        aliases.exec(FondoDat, tampering);
        Database::closeAll();
        const Outcome check = runDeskAdmin({QStringLiteral("check")});
        QVERIFY2(check.exitCode == 1, qPrintable(check.out + check.err));
        const QStringList found =
            check.out.split(QLatin1Char('\n')).filter(QStringLiteral("  ERRORE "));
        QVERIFY2(found.size() == 1 && found.first().contains(error), qPrintable(check.out));
    }

    // Amounts of any size and sign are written in a seal's text as the check reads them back.
    void amountsOfAnySizeHoldTheirSeal_data() { TempAliases::addEngineRows(); }
    void amountsOfAnySizeHoldTheirSeal()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(2);
        aliases.exec(FondoDat, QStringLiteral("DELETE FROM SigilliRegistrazioni"));
        aliases.exec(FondoDat, QStringLiteral("UPDATE Movimenti SET TotaleOperazione = "
                                              "123456789012345.67"));
        aliases.exec(FondoDat, QStringLiteral("UPDATE Colonne SET ColonnaEntrata = 1e16 + 2, "
                                              "ColonnaUscita = -0.0"));
        aliases.exec(FondoDat, QStringLiteral("UPDATE Finanziario SET ContanteEuro = 0.1, "
                                              "ContanteLire = 2.5e20, AssegnoEuro = 1e-7, "
                                              "AssegnoLire = 999999999999999"));
        QCOMPARE(desk::posting::sealUnsealedRegistrations(), 2);
        const desk::posting::SealCheck check = desk::posting::verifySeals(1);
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.value(0).what));
        QCOMPARE(check.sealedLater, (QList<int>{1, 2}));
    }

    void alteredBooksAreNamed_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("tampering");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("warnings");
        const QString third = QStringLiteral("cassa 1 n. 3 del 14/12/2024: ");
        const QString sealBroken =
            third + QStringLiteral("le righe della registrazione non corrispondono al suo sigillo");
        const QString sealedGone =
            third + QStringLiteral("registrazione sigillata assente dai libri");
        const QString missingNumber = QStringLiteral("cassa 1 n. 3: numero mancante");
        // What both recorded closings of the day say once a registration they covered moved.
        const auto closings = [](const QString &what) {
            return QStringList{QStringLiteral("cassa 1 chiusura n. 1 del 14/12/2024: ") + what,
                               QStringLiteral("cassa 1 chiusura n. 2 del 14/12/2024: ") + what};
        };
        const QString cashGone =
            QStringLiteral("Contanti in Euro: attesi 60,00 quando fu registrata, 48,00 nei libri");
        const QString ofThird = QStringLiteral(" WHERE NumeroRegistrazione = 3");
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString name = engine == Engine::Sqlite ? QStringLiteral("SQLite: ")
                                                          : QStringLiteral("PostgreSQL: ");
            const auto row = [&](const char *what) {
                return &QTest::newRow(qPrintable(name + QLatin1String(what)));
            };
            *row("pulito") << engine << QStringList() << QStringList() << 0;
            *row("totale modificato")
                << engine << QStringList{"UPDATE Movimenti SET TotaleOperazione = 99" + ofThird}
                << QStringList{third + "totale 99,00, righe di colonna 12,00", sealBroken} << 0;
            *row("riga cancellata")
                << engine << QStringList{"DELETE FROM Colonne" + ofThird}
                << QStringList{third + "totale 12,00, righe di colonna 0,00", sealBroken} << 1;
            *row("riga aggiunta")
                << engine
                << QStringList{"INSERT INTO Assegni (Cassa, NumeroRegistrazione, "
                               "DataRegistrazione, ABI, ImportoEuro) VALUES (1, 3, "
                               "'2024-12-14', '0306', 50)"}
                << QStringList{third + "assegni in distinta 50,00 Euro e 0 Lire, assegni del "
                                       "regolato 0,00 Euro e 0 Lire",
                               sealBroken} +
                       closings("Assegni in distinta (numero): attesi 0 quando fu registrata, 1 "
                                "nei libri") +
                       closings("Assegni in Euro: attesi 0,00 quando fu registrata, 50,00 nei "
                                "libri")
                << 0;
            *row("assegni del regolato senza distinta")
                << engine << QStringList{"UPDATE Finanziario SET AssegnoLire = 1000" + ofThird}
                << QStringList{third + "assegni in distinta 0,00 Euro e 0 Lire, assegni del "
                                       "regolato 0,00 Euro e 1000 Lire",
                               sealBroken}
                << 1;
            *row("registrazione cancellata")
                << engine
                << QStringList{"DELETE FROM Movimenti" + ofThird, "DELETE FROM Colonne" + ofThird,
                               "DELETE FROM Finanziario" + ofThird}
                << QStringList{missingNumber, sealedGone} + closings(cashGone) << 0;
            *row("testata cancellata")
                << engine << QStringList{"DELETE FROM Movimenti" + ofThird}
                << QStringList{missingNumber, third + "1 righe di Colonne senza la registrazione",
                               third + "1 righe di Finanziario senza la registrazione",
                               sealedGone} +
                       closings(cashGone)
                << 0;
            // A mark set by hand: its cheques would leave the deposit list.
            *row("segnata stornata senza storno")
                << engine << QStringList{"UPDATE Movimenti SET Stornato = (1 = 1)" + ofThird}
                << QStringList{third + "segnata come stornata (Stornato) senza lo storno"} << 0;
            // An empty text where the posting left the field empty (NULL).
            *row("vuoto al posto di NULL")
                << engine << QStringList{"UPDATE Colonne SET Spef = ''" + ofThird}
                << QStringList{sealBroken} << 0;
            // The desk's last registration gone with its seal: the counter and both closings'
            // heads and figures vouch for it.
            const QString ofLast = QStringLiteral(" WHERE NumeroRegistrazione = 5");
            *row("ultima registrazione cancellata col sigillo")
                << engine
                << QStringList{"DELETE FROM Movimenti" + ofLast, "DELETE FROM Colonne" + ofLast,
                               "DELETE FROM Finanziario" + ofLast,
                               "DELETE FROM SigilliRegistrazioni" + ofLast}
                << QStringList{"cassa 1: contatore delle registrazioni a 5, oltre il numero più "
                               "alto registrato (4)"} +
                       closings("copriva le registrazioni dal n. 1 al n. 5, i libri ne hanno dal "
                                "n. 1 al n. 4") +
                       closings("Contanti in Euro: attesi 60,00 quando fu registrata, 46,00 nei "
                                "libri") +
                       closings("la catena dei sigilli non porta più alla testa registrata") +
                       QStringList{"cassa 1 chiusura n. 1 del 14/12/2024: catena dei sigilli "
                                   "interrotta: manca il sigillo n. 5"}
                << 0;
            if (engine == Engine::Sqlite) {
                // Values SQLite keeps as given where another kind belongs: refused, not folded.
                *row("importo non numerico")
                    << engine
                    << QStringList{"UPDATE Titoli SET Premio = '-100x'",
                                   "INSERT INTO Titoli (Cassa, NumeroRegistrazione, "
                                   "DataRegistrazione, Premio) VALUES (1, 3, "
                                   "'2024-12-14', '-100x')"}
                    << QStringList{third + "valore non ammesso in Titoli.Premio ('-100x'): non "
                                           "è un numero"}
                    << 0;
                *row("intero fuori dai limiti")
                    << engine
                    << QStringList{"UPDATE Finanziario SET Ragioneria = 4294967297" + ofThird}
                    << QStringList{third + "valore non ammesso in Finanziario.Ragioneria "
                                           "('4294967297'): numero intero fuori dai limiti"}
                    << 0;
                *row("data danneggiata")
                    << engine
                    << QStringList{"UPDATE Movimenti SET DataOperazione = '2024-13-45'" + ofThird}
                    << QStringList{third + "valore non ammesso in Movimenti.DataOperazione "
                                           "('2024-13-45'): non è una data valida"}
                    << 0;
                *row("data con segni non numerici")
                    << engine
                    << QStringList{"UPDATE Movimenti SET DataOperazione = '2024-1a-05'" + ofThird}
                    << QStringList{third + "valore non ammesso in Movimenti.DataOperazione "
                                           "('2024-1a-05'): non è una data valida"}
                    << 0;
                *row("ora danneggiata")
                    << engine
                    << QStringList{"UPDATE Movimenti SET OraOperazione = '24:61:00'" + ofThird}
                    << QStringList{third + "valore non ammesso in Movimenti.OraOperazione "
                                           "('24:61:00'): non è un'ora valida"}
                    << 0;
            }
            *row("contatore arretrato")
                << engine << QStringList{"UPDATE IntestazioneAgenzia SET NumRegCassa1 = 3"}
                << QStringList{"cassa 1: contatore delle registrazioni a 3, inferiore al numero "
                               "più alto registrato (5)"}
                << 0;
            *row("sigillo modificato")
                << engine
                << QStringList{"UPDATE SigilliRegistrazioni SET Sigillo = '" +
                               QString(64, QLatin1Char('0')) + "'" + ofThird}
                << QStringList{sealBroken, "cassa 1 n. 4 del 14/12/2024: catena dei sigilli "
                                           "interrotta"} +
                       // PostgreSQL signs each seal with a key the books' writers lack.
                       (engine == Engine::Postgres
                            ? QStringList{third + "la firma del sigillo non è valida"}
                            : QStringList())
                << 0;
            *row("chiusura modificata")
                << engine
                << QStringList{"UPDATE Chiusure SET ContanteEuroContato = 1000 WHERE "
                               "NumeroChiusura = 1"}
                << QStringList{"cassa 1 chiusura n. 1: la chiusura registrata non corrisponde al "
                               "suo sigillo"}
                << 0;
            *row("chiusura cancellata")
                << engine << QStringList{"DELETE FROM Chiusure WHERE NumeroChiusura = 1"}
                << QStringList{"cassa 1 chiusura n. 1: chiusura sigillata assente dai libri"} << 0;
            *row("sigillo di chiusura cancellato")
                << engine << QStringList{"DELETE FROM SigilliChiusure WHERE NumeroChiusura = 1"}
                << QStringList{"cassa 1 chiusura n. 1: chiusura senza sigillo",
                               "cassa 1 chiusura n. 2: catena dei sigilli delle chiusure "
                               "interrotta"}
                << 0;
            // The last closing gone with its seal: the registrations' chain vouches for it.
            *row("ultima chiusura cancellata col sigillo")
                << engine
                << QStringList{"DELETE FROM Chiusure WHERE NumeroChiusura = 2",
                               "DELETE FROM SigilliChiusure WHERE NumeroChiusura = 2"}
                << QStringList{"cassa 1: la catena dei sigilli delle registrazioni attesta la "
                               "chiusura n. 2, le chiusure registrate arrivano al n. 1"}
                << 0;
            // The closings' seals made again as if recorded before the seals, over registrations
            // sealed as they were posted.
            *row("sigilli delle chiusure rifatti")
                << engine << QStringList{"DELETE FROM SigilliChiusure", "deskadmin seal"}
                << QStringList{"cassa 1 chiusura n. 1: sigillata dopo (\"deskadmin seal\") "
                               "mentre la registrazione n. 5",
                               "cassa 1 chiusura n. 2: sigillata dopo (\"deskadmin seal\") "
                               "mentre la registrazione n. 5"}
                << 0;
        }
    }
    // A card row changed by hand is named by the check, beside the seal it breaks: the cards
    // against what the terminals' rows carry, and more than a card's last four digits.
    void alteredCardRowsAreNamed_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<QStringList>("errors");
        const QString first = QStringLiteral("cassa 1 n. 1 del 14/12/2024: ");
        const QString sealBroken =
            first + QStringLiteral("le righe della registrazione non corrispondono al suo sigillo");
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = engine == Engine::Sqlite ? QStringLiteral(" SQLite")
                                                        : QStringLiteral(" PostgreSQL");
            QTest::newRow(qPrintable("clean" + on)) << engine << QString() << QStringList();
            QTest::newRow(qPrintable("amount changed" + on))
                << engine << "UPDATE PagamentiCarta SET Importo = 40 WHERE Riga = 2"
                << QStringList{first + "carte in elenco 80,00 Euro, carte sul conto dei "
                                       "terminali 100,00 Euro",
                               sealBroken};
            QTest::newRow(qPrintable("card deleted" + on))
                << engine << "DELETE FROM PagamentiCarta WHERE Riga = 1"
                << QStringList{first + "carte in elenco 60,00 Euro, carte sul conto dei "
                                       "terminali 100,00 Euro",
                               sealBroken};
            QTest::newRow(qPrintable("approval code changed" + on))
                << engine << "UPDATE PagamentiCarta SET CodiceAutorizzazione = 'X' WHERE Riga = 1"
                << QStringList{sealBroken};
            // PostgreSQL's field holds four characters at most.
            if (engine == Engine::Sqlite)
                QTest::newRow(qPrintable("whole card number" + on))
                    << engine << "UPDATE PagamentiCarta SET UltimeCifre = '4111111111110042'"
                    << QStringList{first + "la carta della riga 1 non ha le sole ultime quattro "
                                           "cifre (16 cifre)",
                                   first + "la carta della riga 2 non ha le sole ultime quattro "
                                           "cifre (16 cifre)",
                                   sealBroken};
        }
    }
    void alteredCardRowsAreNamed()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tampering);
        QFETCH(QStringList, errors);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        aliases.addCardTerminals();
        Registration paid = cashEntry(100.0);
        paid.settlement.drawer.cashEuro = 0.0;
        paid.settlement.cards = {
            desk::test::registrations::card("VISA", "30041527", 40.0, "0042"),
            desk::test::registrations::card("MASTERCARD", "30041528", 60.0, "9876")};
        paid.settlement.cardsEuro = 100.0;
        desk::posting::postRegistration(paid);
        if (!tampering.isEmpty())
            aliases.exec(FondoDat, tampering);
        Database::closeAll();

        const Outcome check = runDeskAdmin({QStringLiteral("check")});
        const QString report = check.out + check.err;
        QCOMPARE(check.exitCode, errors.isEmpty() ? 0 : 1);
        QVERIFY2(report.contains(QStringLiteral("carte di ogni registrazione")),
                 qPrintable(report));
        const QStringList found = check.out.split(QLatin1Char('\n')).filter("  ERRORE ");
        QVERIFY2(found.size() == errors.size(), qPrintable(report));
        for (const QString &error : errors)
            QVERIFY2(!found.filter(error).isEmpty(), qPrintable(error + "\n" + report));
    }

    void alteredBooksAreNamed()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, tampering);
        QFETCH(QStringList, errors);
        QFETCH(int, warnings);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        postEntries(5);
        // Two recorded closings of the day, the second following the first.
        for (int closing = 0; closing < 2; ++closing)
            desk::closedesk::RecordedClosing::record(1, WorkingDay, desk::closedesk::DrawerCount());
        for (const QString &sql : tampering) {
            if (sql == QLatin1String("deskadmin seal")) {
                Database::closeAll();
                QCOMPARE(runDeskAdmin({QStringLiteral("seal")}).exitCode, 0);
                continue;
            }
            try {
                aliases.exec(FondoDat, sql);
            } catch (const desk::store::StoreError &e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        Database::closeAll();

        const Outcome check = runDeskAdmin({QStringLiteral("check")});
        const QString report = check.out + check.err;
        QCOMPARE(check.exitCode, errors.isEmpty() ? 0 : 1);
        for (const char *checked : {"integrità", "numeri delle registrazioni",
                                    "senza la sua "
                                    "registrazione",
                                    "totale di ogni registrazione", "assegni di ogni registrazione",
                                    "catena dei sigilli"})
            QVERIFY2(report.contains(QLatin1String("Controllo: ")) &&
                         report.contains(QString::fromUtf8(checked)),
                     qPrintable(report));
        const QStringList lines = check.out.split(QLatin1Char('\n'));
        const QStringList found = lines.filter(QStringLiteral("  ERRORE "));
        QVERIFY2(found.size() == errors.size(), qPrintable(report));
        for (const QString &error : errors)
            QVERIFY2(!found.filter(error).isEmpty(), qPrintable(error + "\n" + report));
        QVERIFY2(lines.filter(QStringLiteral("  AVVISO cassa 1 n. 3 del 14/12/2024: non "
                                             "quadrata"))
                             .size() == warnings &&
                     lines.filter(QStringLiteral("AVVISO")).size() == warnings,
                 qPrintable(report));
        if (errors.isEmpty())
            QVERIFY2(report.contains(QStringLiteral("Esito: l'archivio è integro")),
                     qPrintable(report));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        BackupTest backup;
        status |= QTest::qExec(&backup, argc, argv);
    }
    {
        RestoreTest restore;
        status |= QTest::qExec(&restore, argc, argv);
    }
    {
        SealTest seal;
        status |= QTest::qExec(&seal, argc, argv);
    }
    {
        CheckTest check;
        status |= QTest::qExec(&check, argc, argv);
    }
    return status;
}

#include "tst_booksafety.moc"
