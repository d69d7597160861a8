// rowdesk postings per second on a shared PostgreSQL store, from one and from four workstations
// posting on the same cash desk, beside pgbench's simple-update run on the same server in the same
// run, and beside pgbench running the posting's own rows in one transaction (so the driver's share
// and the shape's share can be told apart). Needs the throw-away server of scripts/test-postgres.sh
// (DESK_TEST_PG_*), which runs with fsync off: the benchmark turns it on for its runs, as an
// agency's server has it, and back off at the end. Each workstation is a process of its own with
// its own work tables; a posting is timed whole, composing included, as pgbench times its
// transaction. A workstation's work tables are on its own disk, not the server's: here, on one
// machine, they go to a memory folder when there is one, since their writes on the server's disk
// would make each of the server's flushes wait for them, which pgbench's client never does. One
// workstation and pgbench running the posting's rows are measured in alternate rounds, the median
// of the rounds' ratios kept. Arguments: [seconds per run].

#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/StoreError.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include "PairedRun.h"
#include "RowDeskWork.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace desk::store;

namespace {

// One workstation: its own work tables beside the shared books, posting for the given seconds.
// Prints the postings made and the seconds spent inside them.
int workstation(int seconds)
{
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir local(QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()
                            ? memory + QStringLiteral("/desk-workstation-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/desk-workstation-XXXXXX"));
    const QString ini = local.filePath(QStringLiteral("aliases.ini"));
    {
        QSettings shared(AliasSettings::aliasFile(), QSettings::IniFormat);
        QSettings own(ini, QSettings::IniFormat);
        shared.beginGroup(QStringLiteral("FondoDat"));
        own.beginGroup(QStringLiteral("FondoDat"));
        for (const QString &key : shared.childKeys())
            own.setValue(key, shared.value(key));
        own.setValue(QStringLiteral("LOCKTIMEOUT"), 30000); // four desks queue on one counter
        own.endGroup();
        own.setValue(QStringLiteral("FondoDatLocale/DRIVER"), QStringLiteral("sqlite"));
        own.setValue(QStringLiteral("FondoDatLocale/PATH"), local.path());
    }
    qputenv("DESK_ALIASES", QFile::encodeName(ini));
    Schema::createMissing(Database::create(FondoDatLocale), AliasKind::Work);
    int posted = 0;
    double inside = 0;
    {
        desk::test::ModalAnswerer answers; // "number used meanwhile" boxes
        desk::rowdesk::RowDeskData dm;
        desk::rowdesk::RowDeskWindow screen(dm);
        desk::bench::Stopwatch run;
        while (run.elapsed().wall < seconds) {
            desk::bench::Stopwatch watch;
            desk::bench::composeRegistration(dm, screen);
            desk::test::postUnattended(dm);
            inside += watch.elapsed().wall;
            ++posted;
        }
    }
    // The application set the locale from the environment: print without it, so that the parent
    // reads the figure back whatever LANG says.
    std::printf("%d %lld\n", posted, static_cast<long long>(inside * 1e9));
    return 0;
}

// Postings per second of n workstations at once.
double postingsPerSecond(int n, int seconds)
{
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int i = 0; i < n; ++i) {
        desks.push_back(std::make_unique<QProcess>());
        desks.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desks.back()->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--workstation"), QString::number(seconds)});
    }
    double perSecond = 0;
    for (auto &desk : desks) {
        desk->waitForFinished(-1);
        const QStringList out =
            QString::fromLatin1(desk->readAllStandardOutput()).split(QLatin1Char(' '));
        if (desk->exitCode() != 0 || out.size() < 2)
            qFatal("a workstation failed");
        perSecond += out[0].toDouble() / (out[1].toDouble() * 1e-9);
    }
    return perSecond;
}

// pgbench's transactions per second: its built-in simple-update, or a script of its own.
double pgbenchTps(const QStringList &run, const QString &database, int clients, int seconds)
{
    QProcess pgbench;
    // Its figures read back whatever language the system speaks.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    pgbench.setProcessEnvironment(environment);
    pgbench.start(QStringLiteral("pgbench"),
                  run + QStringList{QStringLiteral("-c"), QString::number(clients),
                                    QStringLiteral("-j"), QString::number(clients),
                                    QStringLiteral("-T"), QString::number(seconds),
                                    QStringLiteral("-n"), database});
    pgbench.waitForFinished(-1);
    const QString out = QString::fromLatin1(pgbench.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(out);
    if (pgbench.exitCode() != 0 || !m.hasMatch())
        qFatal("pgbench failed: %s",
               qPrintable(QString::fromLatin1(pgbench.readAllStandardError())));
    return m.captured(1).toDouble();
}

// The rows of the benchmark's posting, as plain statements in one transaction, on cash desk 2 of
// the same books: the counter taken, the header, five column rows, the drawer and two transfers,
// three cheques, the seal after the chain's end is read, signed as the posting function signs it.
// Prepared once per client, as the program's statements are.
QString writePostingScript(const QString &folder)
{
    const QString key = QStringLiteral("2, :number, DATE '2024-12-14'");
    QStringList sql{
        QStringLiteral("BEGIN;"),
        QStringLiteral("UPDATE IntestazioneAgenzia SET NumRegCassa2 = COALESCE(NumRegCassa2, 0) "
                       "+ 1 RETURNING NumRegCassa2 AS number \\gset"),
        QStringLiteral("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, "
                       "CausaleMastrino, TotaleOperazione, DataOperazione, OraOperazione, "
                       "DescrizioneOperazione, Storno, Stornato) VALUES (%1, 'VS01', 500, "
                       "CURRENT_DATE, LOCALTIME, 'BENCH', false, false);")
            .arg(key)};
    for (int i = 0; i < 5; ++i)
        sql << QStringLiteral("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                              "Colonna, Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, "
                              "ColonnaUscita, CausaleMastrino) VALUES (%1, 'C%2', '00000000', "
                              "'0000000000', 'BENCH', 100, 0, 'VS01');")
                   .arg(key)
                   .arg(i);
    sql << QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, "
                          "ABICAB, NumeroCC, Ragioneria, CausaleMastrino, DataValuta, DataEC, "
                          "ContanteLire, ContanteEuro, AssegnoLire, AssegnoEuro) VALUES (%1, "
                          "'000000001', '00000000000000000000', 1, 'VS01', CURRENT_DATE, "
                          "CURRENT_DATE, 0, 50, 0, 150);")
               .arg(key);
    for (int i = 0; i < 2; ++i)
        sql << QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, "
                              "DataRegistrazione, ABICAB, NumeroCC, Ragioneria, CausaleMastrino, "
                              "ContanteLire, ContanteEuro, AssegnoLire, AssegnoEuro) VALUES (%1, "
                              "'030601600', '1000', 1, 'VS01', 0, 0, 0, 0);")
                   .arg(key);
    for (int i = 0; i < 3; ++i)
        sql << QStringLiteral("INSERT INTO Assegni (Cassa, NumeroRegistrazione, DataRegistrazione, "
                              "ABI, CAB, FlagDistinta, ImportoLire, ImportoEuro) VALUES (%1, "
                              "'0306', '01600', '0', 0, 50);")
                   .arg(key);
    // The seal as the posting function makes it: SHA-256 over the chain's previous seal and the
    // registration's lines, chained on the desk's last seal.
    sql << QStringLiteral("SELECT Progressivo AS sequence, Sigillo AS previous FROM "
                          "SigilliRegistrazioni WHERE Cassa = 2 ORDER BY Progressivo DESC "
                          "LIMIT 1 \\gset")
        << QStringLiteral("INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, "
                          "NumeroRegistrazione, DataRegistrazione, SigilloPrecedente, Sigillo, "
                          "SigillatoDopo, Versione, Firma, VersioneFirma) SELECT 2, :sequence + "
                          "1, :number, DATE '2024-12-14', :previous, s.seal, false, 2, "
                          "%1(s.seal, %2), %2 FROM (SELECT encode(sha256(convert_to(:previous || "
                          "E'\\n' || 'Movimenti|2|' || :number || '|2024-12-14|VS01|500|BENCH' "
                          "|| E'\\n' || repeat('Colonne|2|' || :number || '|2024-12-14|C0|100|0' "
                          "|| E'\\n', 5) || repeat('Finanziario|2|' || :number || "
                          "'|2024-12-14|000000001|0|50|0|150' || E'\\n', 3) || "
                          "repeat('Assegni|2|' || :number || '|2024-12-14|0306|01600|50' || "
                          "E'\\n', 3), 'UTF8')), 'hex') AS seal) s;")
               .arg(QLatin1String(desk::store::SignatureFunction))
               .arg(desk::store::SignatureVersion)
        << QStringLiteral("COMMIT;");
    const QString path = QDir(folder).filePath(QStringLiteral("posting.sql"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(sql.join(QLatin1Char('\n')).toUtf8() + '\n');
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::frame::DeskApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // the figures printed read the same in every language
    if (argc > 2 && qstrcmp(argv[1], "--workstation") == 0)
        return workstation(std::atoi(argv[2]));
    if (!desk::test::TempAliases::postgresAvailable()) {
        std::printf("SKIP: no PostgreSQL test server (source scripts/test-postgres.sh; "
                    "start_test_postgres)\n");
        return 0;
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    desk::test::TempAliases aliases(desk::test::TempAliases::Engine::Postgres);
    aliases.addAgency(1, 0);
    for (int i = 0; i < 5; ++i)
        aliases.insert("DsColonne", {{"Colonna", QString("C%1").arg(i)},
                                     {"Descrizione", "COLONNA"},
                                     {"Visualizzazione", i + 1}});
    // pgbench's own tables in a database of their own on the same server.
    qputenv("PGHOST", qgetenv("DESK_TEST_PG_HOST"));
    qputenv("PGPORT", qgetenv("DESK_TEST_PG_PORT"));
    qputenv("PGUSER", qgetenv("DESK_TEST_PG_USER"));
    const QString pgbenchDb = QStringLiteral("desk_pgbench");
    const QString booksDb = Database::of(FondoDat).settings().database;
    Database::of(FondoDat).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgbenchDb));
    Database::of(FondoDat).exec(QStringLiteral("CREATE DATABASE %1").arg(pgbenchDb));
    if (QProcess::execute(QStringLiteral("pgbench"),
                          {QStringLiteral("-i"), QStringLiteral("-q"), pgbenchDb}) != 0)
        qFatal("pgbench -i failed");
    // The chain's start on the script's desk, so that every transaction reads a previous seal.
    aliases.insert("SigilliRegistrazioni", {{"Cassa", 2},
                                            {"Progressivo", 0},
                                            {"NumeroRegistrazione", 0},
                                            {"DataRegistrazione", QDate(2024, 12, 14)},
                                            {"Sigillo", QString(64, QLatin1Char('0'))},
                                            {"SigillatoDopo", false}});
    const auto setFsync = [](const char *value) {
        Database::of(FondoDat).exec(
            QStringLiteral("ALTER SYSTEM SET fsync = %1").arg(QLatin1String(value)));
        Database::of(FondoDat).exec(QStringLiteral("SELECT pg_reload_conf()"));
    };
    setFsync("on");
    // The reload reaches the sessions asynchronously: wait until this one sees it.
    QString fsync;
    for (int tries = 0; tries < 50 && fsync != QLatin1String("on"); ++tries) {
        QThread::msleep(100);
        QSqlQuery shown(Database::of(FondoDat).connection());
        if (!shown.exec(QStringLiteral("SHOW fsync")) || !shown.next())
            qFatal("SHOW fsync failed");
        fsync = shown.value(0).toString();
    }
    if (fsync != QLatin1String("on"))
        qFatal("the server did not turn fsync on");
    std::printf("  server fsync: on\n");
    Database::closeAll(); // the workstations hold their own connections
    const QStringList simpleUpdate{QStringLiteral("-b"), QStringLiteral("simple-update")};
    const QStringList postingShape{QStringLiteral("-M"), QStringLiteral("prepared"),
                                   QStringLiteral("-f"), writePostingScript(aliases.folder())};

    // Alternated, so a change of load falls on both.
    constexpr int Rounds = 3;
    std::vector<double> ones, shapes, ratios;
    for (int round = 0; round < Rounds; ++round) {
        const bool workstationFirst = round % 2 == 0;
        const double shapeBefore =
            workstationFirst ? 0 : pgbenchTps(postingShape, booksDb, 1, seconds);
        ones.push_back(postingsPerSecond(1, seconds));
        shapes.push_back(workstationFirst ? pgbenchTps(postingShape, booksDb, 1, seconds)
                                          : shapeBefore);
        ratios.push_back(ones.back() / shapes.back());
    }
    const double one = desk::bench::median(ones);
    const double shapeOne = desk::bench::median(shapes);
    const double pgOne = pgbenchTps(simpleUpdate, pgbenchDb, 1, seconds);
    const double pgFour = pgbenchTps(simpleUpdate, pgbenchDb, 4, seconds);
    const double four = postingsPerSecond(4, seconds);
    std::printf("  postings per second: 1 workstation %.1f, 4 workstations %.1f\n", one, four);
    std::printf("  pgbench simple-update tps: 1 client %.1f, 4 clients %.1f\n", pgOne, pgFour);
    std::printf("  pgbench with the posting's own rows in one transaction, 1 client: %.1f tps\n",
                shapeOne);
    for (int round = 0; round < Rounds; ++round)
        std::printf("  round %d: 1 workstation %.1f postings/s, pgbench the posting's rows %.1f "
                    "tps\n",
                    round + 1, ones[round], shapes[round]);
    desk::bench::printAim("1 workstation postings per second / pgbench simple-update tps, 1 client",
                          0.7, false, one / pgOne);
    desk::bench::printAim(
        "1 workstation postings per second / pgbench running the posting's rows, 1 client", 0.95,
        false, desk::bench::median(ratios));
    desk::bench::printAim("4 workstations / 1 workstation, postings per second", 1, false,
                          four / one);
    Database::of(FondoDat).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgbenchDb));
    setFsync("off");
    Database::closeAll();
    return 0;
}
