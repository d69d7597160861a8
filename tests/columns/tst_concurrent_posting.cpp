// Two workstations posting on the same cash desk at the same time never share a number: each
// posting takes its number under the lock of the agency record.

#include "columns/UDmColonne.h"
#include "columns/UFrmRowDesk.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/DeskApplication.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace desk::store;

// Runs this same program as two child processes that post registrations into one shared set of
// books at the same time, then checks with SQL that the numbers came out without duplicates or
// gaps. main picks the role: with --post and a count it works as a workstation through
// postRegistrations, otherwise it runs the tests. The parent tells a child which books to use
// through DESK_ALIASES, and learns how it went from the exit code. The metatype declaration lets
// the engine travel through the test's data rows.
Q_DECLARE_METATYPE(desk::test::TempAliases::Engine)

namespace {

// Goes to the children as their argument and into the expected totals, so both sides stay in
// agreement when it changes.
constexpr int PerWorkstation = 200;

// One workstation: its own work tables, the shared books, a registration posted again and again.
int postRegistrations(int count)
{
    desk::test::ModalAnswerer answers; // an error box is answered, never waited on
    desk::columns::TDmColonne dm;
    desk::columns::TFrmRowDesk screen(dm);
    for (int i = 0; i < count; ++i) {
        Table &rows = dm.TbColonneTmp;
        // The amount goes into the first row on each round and is posted to the work table before
        // the squaring is computed and its total handed to PostRegistration.
        rows.first();
        rows.setValue("ColonnaEntrata", 10.0);
        rows.post();
        screen.ComputeSquaring();
        dm.PostRegistration(screen.OperationTotal());
    }
    return 0;
}

} // namespace

class ConcurrentPostingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoWorkstationsNeverShareANumber_data()
    {
        QTest::addColumn<desk::test::TempAliases::Engine>("engine");
        QTest::newRow("SQLite") << desk::test::TempAliases::Engine::Sqlite;
        QTest::newRow("PostgreSQL") << desk::test::TempAliases::Engine::Postgres;
    }
    void twoWorkstationsNeverShareANumber()
    {
        QFETCH(desk::test::TempAliases::Engine, engine);
        if (engine == desk::test::TempAliases::Engine::Postgres && !desk::test::TempAliases::postgresAvailable())
            QSKIP("PostgreSQL: nessun server di prova disponibile, caso saltato");
        desk::test::TempAliases aliases(engine);
        // Cash desk 1 starts with its counter at 0, so the first number given out must be 1.
        aliases.addAgency(1, 0);
        aliases.insert("DsColonne", {{"Colonna", "AGEN"}, {"Descrizione", "AGENZIA GENERALE"}, {"Visualizzazione", 1}});
        // Drops the parent's own connections before the children start; Database::of is asked
        // again for the checks below.
        Database::closeAll();

        QList<QProcess *> workstations;
        QList<QTemporaryDir *> folders;
        for (int w = 0; w < 2; ++w) {
            auto *local = new QTemporaryDir;
            folders << local;
            // a workstation waits for the other's posting
            const QString ini = aliases.workstationAliases(local->path(), 30000);
            auto *p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DESK_ALIASES", ini);
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            workstations << p;
        }
        // Each workstation creates its own work tables before the race starts.
        for (QProcess *p : workstations)
            p->start(QCoreApplication::applicationFilePath(), {"--post", QString::number(PerWorkstation)});
        // Both children are started before either is waited for, otherwise they would post one
        // after the other. The limit is 600000 ms, ten minutes.
        for (QProcess *p : workstations) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitCode(), 0);
        }
        // The local folders hold the children's work tables, so they go after both have ended.
        qDeleteAll(folders);

        QSqlQuery q(Database::of(FondoDat).connection());
        QVERIFY(q.exec("SELECT COUNT(*), COUNT(DISTINCT NumeroRegistrazione), MIN(NumeroRegistrazione), "
                       "MAX(NumeroRegistrazione) FROM Movimenti"));
        QVERIFY(q.next());
        // With 200 postings per workstation: 400 rows, 400 distinct numbers, lowest 1 and highest
        // 400. Together these leave no room for a repeated or a skipped number.
        QCOMPARE(q.value(0).toInt(), 2 * PerWorkstation);
        QCOMPARE(q.value(1).toInt(), 2 * PerWorkstation);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 2 * PerWorkstation);
        QVERIFY(q.exec("SELECT NumRegCassa1 FROM IntestazioneAgenzia"));
        QVERIFY(q.next());
        // The agency's counter must end on the last number given out.
        QCOMPARE(q.value(0).toInt(), 2 * PerWorkstation);
    }
};

int main(int argc, char **argv)
{
    desk::suite::DeskApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--post") {
        // The work tables must exist before postRegistrations builds the data module that uses
        // them.
        desk::store::Schema::createMissing(Database::of(FondoDatLocale), AliasKind::Work);
        return postRegistrations(QByteArray(argv[2]).toInt());
    }
    ConcurrentPostingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrent_posting.moc"
