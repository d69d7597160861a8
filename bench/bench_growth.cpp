// What grows with ten years of books: SQLite books of 10,000 and 100,000 registrations
// (DESK_BENCH_GROWTH_MILLION=1 adds a million) of a realistic shape — four desks, a thousand
// registrations a day, two to four column rows and one or two settlement rows each, sealed — and
// for each size the figures an agency meets: the whole check and the restore of a copy (run as
// the administrator runs them, through deskadmin), the closing report of one day, the journal's
// searches by policy and by text, and journaldesk's first start of the day (its daily copy
// under way) and a later one, from the process's start to its window's first paint, the end of
// the process printed beside. Each figure is printed as "<figure> (aim: A or less) R".

#include "closedesk/DayClosing.h"
#include "journaldesk/JournalQuery.h"
#include "posting/RegistrationSeal.h"
#include "runtime/frame/StartGuard.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <optional>

using desk::journaldesk::JournalFilter;
using desk::journaldesk::readJournalPage;
using desk::test::TempAliases;

namespace {

constexpr int Desks = 4;
constexpr int PerDay = 1000; // all desks together
constexpr int Policies = 200000;
const QDate FirstDay(2017, 1, 2);

QDate dayOf(int i)
{
    return FirstDay.addDays((i - 1) / PerDay);
}

// n registrations written straight by the engine, then sealed in number order per desk.
void fill(TempAliases &aliases, int n)
{
    const QString registrations =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1), r AS (SELECT i, 1 + (i - 1) %% %2 AS desk, (i - 1) / %2 + 1 AS "
                       "number, date('%3', '+' || ((i - 1) / %4) || ' days') AS day FROM n) ")
            .arg(n)
            .arg(Desks)
            .arg(FirstDay.toString(Qt::ISODate))
            .arg(PerDay)
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    const auto exec = [&aliases](const QString &sql) { aliases.exec(desk::store::FondoDat, sql); };
    exec(registrations +
         QStringLiteral("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, "
                        "Agente, CausaleMastrino, TotaleOperazione, DataOperazione, "
                        "OraOperazione, DescrizioneOperazione, Storno, Stornato) SELECT desk, "
                        "number, day, '12', 'VS01', 3 * (10 + i % 90), day, '10:11:12', "
                        "'VERSAMENTO ' || i, 0, 0 FROM r"));
    // Two to four column rows: the first carries the policy.
    exec(registrations +
         QStringLiteral(", k(j) AS (VALUES (1), (2), (3), (4)) INSERT INTO Colonne (Cassa, "
                        "NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, Quietanza, "
                        "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, CausaleMastrino) "
                        "SELECT desk, number, day, 'C' || j, CASE j WHEN 1 THEN 10000000 + i % "
                        "%1 ELSE '00000000' END, '0000000000', 'VERSAMENTO ' || i, CASE WHEN j = "
                        "1 THEN 3 * (10 + i % 90) - (1 + i % 3) ELSE 1 END, 0, 'VS01' FROM r, k "
                        "WHERE j <= 2 + i % 3 ORDER BY i, j")
             .arg(Policies));
    // The drawer, and a transfer on every other registration.
    exec(registrations +
         QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, "
                        "ABICAB, NumeroCC, Ragioneria, DataValuta, DataEC, CausaleMastrino, "
                        "ContanteLire, ContanteEuro, AssegnoLire, AssegnoEuro) SELECT desk, "
                        "number, day, '000000001', '00000000000000000000', 1, day, day, 'VS01', 0, "
                        "3 * (10 + i % 90) - 10 * (i % 2), 0, 0 FROM r"));
    exec(registrations +
         QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, "
                        "ABICAB, NumeroCC, Ragioneria, DataValuta, DataEC, CausaleMastrino, "
                        "ContanteLire, ContanteEuro, AssegnoLire, AssegnoEuro) SELECT desk, "
                        "number, day, '030601600', '1000', 1, day, day, 'VS01', 0, 10, 0, 0 FROM "
                        "r WHERE i % 2 = 0"));
    for (int desk = 1; desk <= Desks; ++desk)
        exec(QStringLiteral("UPDATE IntestazioneAgenzia SET NumRegCassa%1 = (SELECT "
                            "COALESCE(MAX(NumeroRegistrazione), 0) FROM Movimenti WHERE Cassa = "
                            "%1), DataDiLavoro = '%2'")
                 .arg(desk)
                 .arg(dayOf(n).toString(Qt::ISODate)));
    desk::posting::sealUnsealedRegistrations();
}

// A whole program run as the administrator or the operator runs it, its wall time in seconds.
double runProgram(const QString &program, const QStringList &arguments)
{
    desk::bench::Stopwatch watch;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardOutput().right(2000).constData());
    return watch.elapsed().wall;
}

// A program started as the operator starts it and ended at its first paint
// (DESK_EXIT_AFTER_PAINT): seconds from its start to the paint, and to its end.
struct StartTimes
{
    double firstPaint = 0;
    double exit = 0;
};

StartTimes startToFirstPaint(const QString &program)
{
    desk::bench::Stopwatch watch;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    StartTimes times;
    while (times.firstPaint == 0 && process.waitForReadyRead(-1))
        while (process.canReadLine())
            if (process.readLine() == "first paint\n" && times.firstPaint == 0)
                times.firstPaint = watch.elapsed().wall;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || times.firstPaint == 0)
        qFatal("%s did not paint and end", qPrintable(program));
    times.exit = watch.elapsed().wall;
    return times;
}

template <typename Work> double medianMilliseconds(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        desk::bench::Stopwatch watch;
        work();
        times.push_back(watch.elapsed().wall * 1e3);
    }
    return desk::bench::median(times);
}

void printFigure(const QString &figure, double aim, double value)
{
    desk::bench::printAim(figure.toStdString(), aim, true, value);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString deskadmin = bin.filePath(QStringLiteral("deskadmin"));
    const QString journaldesk = bin.filePath(QStringLiteral("journaldesk"));
    QList<int> sizes{10000, 100000};
    if (qEnvironmentVariableIntValue("DESK_BENCH_GROWTH_MILLION") == 1)
        sizes << 1000000;

    std::optional<double> firstReport;
    for (const int n : sizes) {
        TempAliases aliases; // DESK_ALIASES names it, for the programs too
        aliases.addAgency(1, 0);
        fill(aliases, n);
        const QDate lastDay = dayOf(n);
        std::printf("books of %d registrations over %d desks and %lld days\n", n, Desks,
                    FirstDay.daysTo(lastDay) + 1);
        const QString at = QStringLiteral(" at %1 registrations").arg(n);

        // The closing report and the journal, read as closedesk and journaldesk read them.
        const double report =
            medianMilliseconds(21, [&] { (void)desk::closedesk::DayClosing::read(1, lastDay); });
        JournalFilter policy;
        policy.desk = 1;
        policy.from = FirstDay;
        policy.to = lastDay;
        policy.search = JournalFilter::Search::Policy;
        policy.searched = QString::number(10000000 + (n - Desks + 1) % Policies); // desk 1
        JournalFilter text = policy;
        text.search = JournalFilter::Search::PayerOrDescription;
        text.searched = QStringLiteral("versamento %1").arg(n - Desks + 1);
        if (readJournalPage(policy, std::nullopt, 100).isEmpty() ||
            readJournalPage(text, std::nullopt, 100).isEmpty())
            qFatal("the journal does not find what the books hold");
        const double policySearch =
            medianMilliseconds(21, [&] { (void)readJournalPage(policy, std::nullopt, 100); });
        const double textSearch =
            medianMilliseconds(11, [&] { (void)readJournalPage(text, std::nullopt, 100); });
        desk::store::Database::closeAll(); // the programs have the books to themselves

        const double check = runProgram(deskadmin, {QStringLiteral("check")});
        const QString copy = QDir(aliases.folder()).filePath(QStringLiteral("copia.sqlite"));
        runProgram(deskadmin, {QStringLiteral("backup"), copy});
        const double restore = runProgram(deskadmin, {QStringLiteral("restore"), copy});

        // journaldesk opens inside the suite: the menu's title held, as the menu holds it. The
        // first start of the day begins the day's copy and stops it as it ends; the later one
        // finds the copy taken.
        StartTimes firstStart;
        StartTimes laterStart;
        {
            const desk::platform::WindowTitleRegistration menu(
                QString::fromUtf8(desk::frame::MenuTitle));
            qputenv("DESK_EXIT_AFTER_PAINT", "1");
            const desk::store::DailyBackup daily(
                desk::store::AliasSettings::read(desk::store::FondoDat));
            QDir(QDir(aliases.folder()).filePath(QStringLiteral("copie")))
                .removeRecursively(); // today's copy not yet taken
            firstStart = startToFirstPaint(journaldesk);
            daily.takeFor(QDate::currentDate());
            laterStart = startToFirstPaint(journaldesk);
            qunsetenv("DESK_EXIT_AFTER_PAINT");
        }

        printFigure(QStringLiteral("deskadmin check, seconds per million registrations") + at, 10,
                    check * 1e6 / n);
        printFigure(QStringLiteral("deskadmin restore, seconds per million registrations") + at, 15,
                    restore * 1e6 / n);
        std::printf("  closing report of one day%s: %.1f ms\n", qPrintable(at), report);
        if (!firstReport)
            firstReport = report;
        else
            printFigure(QStringLiteral("closing report of one day%1 / at %2 registrations")
                            .arg(at)
                            .arg(sizes.first()),
                        1.2, report / *firstReport);
        printFigure(QStringLiteral("journal search by policy%1, ms").arg(at), 1, policySearch);
        printFigure(QStringLiteral("journal search by text%1, ms").arg(at), 20, textSearch);
        printFigure(
            QStringLiteral("journaldesk first start of the day%1, to first paint, s").arg(at), 0.3,
            firstStart.firstPaint);
        std::printf("  journaldesk first start of the day%s, to its end: %.2f s\n", qPrintable(at),
                    firstStart.exit);
        std::printf("  journaldesk later start%s, to first paint: %.2f s, to its end: %.2f s\n",
                    qPrintable(at), laterStart.firstPaint, laterStart.exit);
        std::fflush(stdout);
    }
    return 0;
}
