// The books' write-ahead log on SQLite: no connection to the books ever runs with its automatic
// checkpoints on, whichever way it is opened (the programs' and deskadmin's connections, a
// second connection, the copies, the restore and the check it runs), and the log is emptied when
// the suite chooses: after a posting that took it past its size, and at a program's end.

#include "admin/BooksCheck.h"
#include "admin/BooksRestore.h"
#include "posting/RegistrationPosting.h"
#include "runtime/store/BooksBackup.h"
#include "runtime/store/Checkpoints.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

#include <map>
#include <memory>

using namespace desk::store;
using desk::test::TempAliases;

namespace {

// Every SQLite connection of this process, watched from its opening to its closing: before each
// of its statements (but the one turning the checkpoints off) and at its end, whether automatic
// checkpoints were on.
class ConnectionWatch
{
public:
    struct Connection
    {
        QString file;
        int statements = 0;
        QString checkpointingAt; // the first statement run with automatic checkpoints on
        bool closed = false;
    };

    static void install() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened)); }

    // The connections to anything but the work tables, as they are now.
    static QList<Connection> books()
    {
        QMutexLocker lock(&s_mutex);
        QList<Connection> found;
        for (const Connection &c : s_finished + openOnes())
            if (!c.file.endsWith(QLatin1String("FondoDatLocale.sqlite")))
                found << c;
        return found;
    }
    static void forget()
    {
        QMutexLocker lock(&s_mutex);
        s_finished.clear();
    }

private:
    static int opened(sqlite3 *db, char **, const void *)
    {
        QMutexLocker lock(&s_mutex);
        Connection &c = s_open[db];
        c = Connection();
        c.file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, &traced, nullptr);
        return SQLITE_OK;
    }

    static int traced(unsigned what, void *, void *subject, void *)
    {
        thread_local bool asking = false; // the watch's own statement
        if (asking)
            return 0;
        sqlite3 *db = what == SQLITE_TRACE_CLOSE
                          ? static_cast<sqlite3 *>(subject)
                          : sqlite3_db_handle(static_cast<sqlite3_stmt *>(subject));
        const QString sql =
            what == SQLITE_TRACE_CLOSE
                ? QStringLiteral("(chiusura)")
                : QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(subject)));
        if (sql.startsWith(QLatin1String("PRAGMA wal_autocheckpoint"), Qt::CaseInsensitive))
            return 0;
        asking = true;
        const bool on = automaticCheckpoints(db);
        asking = false;
        QMutexLocker lock(&s_mutex);
        Connection &c = s_open[db];
        ++c.statements;
        if (on && c.checkpointingAt.isEmpty())
            c.checkpointingAt = sql;
        if (what == SQLITE_TRACE_CLOSE) {
            c.closed = true;
            s_finished << c;
            s_open.erase(db);
        }
        return 0;
    }

    static bool automaticCheckpoints(sqlite3 *db)
    {
        sqlite3_stmt *q = nullptr;
        int pages = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA wal_autocheckpoint", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            pages = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        return pages != 0;
    }

    static QList<Connection> openOnes()
    {
        QList<Connection> list;
        for (const auto &[db, c] : s_open)
            list << c;
        return list;
    }

    static inline QMutex s_mutex;
    static inline std::map<sqlite3 *, Connection> s_open;
    static inline QList<Connection> s_finished;
};

QString faultsOf(const QList<ConnectionWatch::Connection> &connections)
{
    QStringList faults;
    for (const ConnectionWatch::Connection &c : connections)
        if (!c.checkpointingAt.isEmpty())
            faults << QStringLiteral("%1: checkpoint automatici attivi a \"%2\"")
                          .arg(c.file, c.checkpointingAt);
    return faults.join(QLatin1Char('\n'));
}

using desk::test::registrations::cashEntry;

qint64 logSize(const TempAliases &aliases)
{
    return QFileInfo(aliases.folder() + QStringLiteral("/FondoDat.sqlite-wal")).size();
}

} // namespace

class CheckpointTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ConnectionWatch::forget(); }

    // Every way the suite opens the books, the restore's check in a process of its own
    // included (this program, started as deskadmin check, fails when it sees a fault).
    void noBooksConnectionCheckpointsByItself()
    {
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::postRegistration(cashEntry(10.0));
        {
            std::unique_ptr<Database> extra(Database::openExtra(FondoDat, QStringLiteral("altra")));
            extra->readRow(QStringLiteral("SELECT COUNT(*) FROM Movimenti"));
        }
        const AliasSettings books = Database::of(FondoDat).settings();
        const QString copy = aliases.folder() + QStringLiteral("/copia.sqlite");
        BooksBackup(books).writeTo(copy);
        QVERIFY(DailyBackup(books).takeFor(QDate(2024, 12, 14)));
        QString report;
        QTextStream out(&report);
        QVERIFY2(desk::admin::BooksCheck(out).run(), qPrintable(report));
        Database::closeAll();
        try {
            desk::admin::BooksRestore(books, out).from(copy);
        } catch (const StoreError &e) {
            QFAIL(qPrintable(e.message() + QLatin1Char('\n') + report));
        }
        desk::posting::postRegistration(cashEntry(11.0));
        Database::closeAll();

        const QList<ConnectionWatch::Connection> seen = ConnectionWatch::books();
        QVERIFY2(faultsOf(seen).isEmpty(), qPrintable(faultsOf(seen)));
        QStringList files;
        for (const ConnectionWatch::Connection &c : seen) {
            QVERIFY2(c.closed, qPrintable(c.file));
            QVERIFY(c.statements > 0);
            files << c.file;
        }
        // The books themselves (programs, a second connection, deskadmin's check, the copies
        // taken) and the copy the restore checked before putting it in place.
        const QString booksFile = aliases.folder() + QStringLiteral("/FondoDat.sqlite");
        QVERIFY2(files.count(booksFile) >= 4, qPrintable(files.join(' ')));
        QVERIFY2(!files.filter(QStringLiteral("/.ripristino-")).isEmpty(),
                 qPrintable(files.join(' ')));
    }

    // The watch itself: a connection that leaves the engine's default on is seen.
    void theWatchSeesAConnectionLeftAsOpened()
    {
        TempAliases aliases;
        Database::closeAll();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "a-mano");
            db.setDatabaseName(aliases.folder() + QStringLiteral("/FondoDat.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Movimenti")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("a-mano"));
        QVERIFY(faultsOf(ConnectionWatch::books()).contains(QLatin1String("SELECT COUNT(*)")));
    }

    // A posting that takes the log past its size empties it, though another workstation has the
    // books open; a small one leaves it for later; the program's end empties whatever is left.
    void logIsEmptiedWhenTheSuiteChooses()
    {
        TempAliases aliases;
        aliases.addAgency();
        std::unique_ptr<Database> other(Database::openExtra(FondoDat, QStringLiteral("altra")));
        other->readRow(QStringLiteral("SELECT COUNT(*) FROM Movimenti"));

        desk::posting::postRegistration(cashEntry(10.0));
        const qint64 small = logSize(aliases);
        QVERIFY(small > 0 && small < CheckpointLogBytes);
        Database &books = Database::of(FondoDat);
        {
            Transaction large(books);
            books.exec(QStringLiteral("CREATE TABLE Zavorra (x BLOB)"));
            books.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 1200) INSERT INTO Zavorra SELECT "
                                      "randomblob(4096) FROM n"));
            large.commit();
        }
        QCOMPARE(logSize(aliases), 0);

        desk::posting::postRegistration(cashEntry(11.0));
        QVERIFY(logSize(aliases) > 0);
        Database::closeAll();
        QCOMPARE(logSize(aliases), 0);
        QCOMPARE(other->readRow(QStringLiteral("SELECT COUNT(*) FROM Movimenti")).size(), 1);
    }

    // A reader of an older moment, as the day's copy reads one for minutes, is not waited for:
    // the commit that took the log past its size ends at once, the log left whole and the
    // connection's wait for locks as it was; the first posting after the reader empties it. The
    // books wait an hour for a lock here: a checkpoint that waited would outlast the test.
    void readerOfAnOlderMomentIsNotWaitedFor()
    {
        TempAliases aliases;
        aliases.addAgency();
        aliases.setBooksSetting(QStringLiteral("LOCKTIMEOUT"), QStringLiteral("3600000"));
        Database::closeAll();
        std::unique_ptr<Database> copy(Database::openExtra(FondoDat, QStringLiteral("copia")));
        copy->exec(QStringLiteral("BEGIN"));
        QCOMPARE(copy->readRow(QStringLiteral("SELECT COUNT(*) FROM Movimenti")).value(0), 0);

        Database &books = Database::of(FondoDat);
        {
            Transaction large(books);
            books.exec(QStringLiteral("CREATE TABLE Zavorra (x BLOB)"));
            books.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 1200) INSERT INTO Zavorra SELECT "
                                      "randomblob(4096) FROM n"));
            large.commit();
        }
        QVERIFY(logSize(aliases) >= CheckpointLogBytes);
        QCOMPARE(books.readRow(QStringLiteral("PRAGMA busy_timeout")).value(0).toInt(), 3600000);
        // The reader still sees its own moment.
        QCOMPARE(copy->readRow(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                              "'Zavorra'"))
                     .value(0),
                 0);

        copy->exec(QStringLiteral("COMMIT"));
        desk::posting::postRegistration(cashEntry(10.0));
        QCOMPARE(logSize(aliases), 0);
    }
};

int main(int argc, char **argv)
{
    ConnectionWatch::install();
    QCoreApplication app(argc, argv);
    // Started by the restore as "deskadmin check" on the copy it is about to put in place.
    if (app.arguments().value(1) == QLatin1String("check")) {
        QTextStream out(stdout);
        const bool whole = desk::admin::BooksCheck(out).run();
        Database::closeAll();
        const QString faults = faultsOf(ConnectionWatch::books());
        out << faults << Qt::endl;
        return whole && faults.isEmpty() ? 0 : 1;
    }
    CheckpointTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkpoints.moc"
