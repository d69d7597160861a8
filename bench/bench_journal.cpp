// The journal of a cash desk: its first page (the newest 100 registrations of a month), a search
// by policy and one by text over all its days, read the way journaldesk reads them, against the
// indexed queries an engineer would write for the same rows, in the same run (prepared once with
// QSqlQuery, every value bound, the rows read and nothing built from them). The books are SQLite
// with a million registrations over four desks and many days, one column row each, their texts
// indexed by the triggers the books' set-up makes; DESK_BENCH_JOURNAL_ROWS sets another number of
// registrations for a quick run.

#include "journaldesk/JournalQuery.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

using namespace desk::store;
using desk::journaldesk::JournalFilter;
using desk::journaldesk::readJournalPage;

namespace {

// Fills one temporary store, then times readJournalPage against hand-written SQL for the same
// rows. books() does the filling on its first call and keeps the result in a static from which the
// filters, the searched policy and the searched text are derived, so main calls it before anything
// is timed. The BM_Journal functions pass a filter to the journal, while the BM_Bare ones bind a
// prepared statement once and rerun it through readAll. main first checks that the journal returns
// rows, then runs the registered pairs, prints their ratios by name and times the two searches
// again for figures in milliseconds.
constexpr int Desks = 4;
constexpr int PerDeskDay = 250;
constexpr int PageRows = 100;
// A multiple of Desks, so all registrations of a policy fall on one desk: g and g + 200000 leave
// the same remainder by 4. A million registrations give each policy five.
constexpr int Policies = 200000; // a policy has a handful of registrations over the years
const QDate FirstDay(2020, 1, 2);

int registrations()
{
    // An unset variable or one that is not a number reads as 0, so it falls back to the million
    // just as zero or a negative number does.
    const int fromEnv = qEnvironmentVariableIntValue("DESK_BENCH_JOURNAL_ROWS");
    return fromEnv > 0 ? fromEnv : 1000000;
}

// Turns a failed statement into an exception, so a broken insert or query stops the run instead of
// being timed as a quick one.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

QString policyOf(int g)
{
    return QString::number(10000000 + g % Policies);
}

struct Books
{
    std::unique_ptr<desk::test::TempAliases> aliases;
    // The day the fill stopped on. When the last day was filled completely this is the day after
    // the newest registration: a million rows fill 1,000 days from 2020-01-02 and leave 2022-09-28
    // here, with the newest rows on 2022-09-27.
    QDate lastDay;
    int count = 0;
};

Books &books()
{
    // A static initialised by a lambda: the first call pays for the whole fill, later calls return
    // the same object.
    static Books b = [] {
        Books made;
        made.aliases = std::make_unique<desk::test::TempAliases>();
        Database &db = Database::of(FondoDat);
        QSqlDatabase connection = db.connection();
        // One transaction around all the inserts; otherwise SQLite would commit each row by itself
        // and the fill would take far longer.
        connection.transaction();
        QSqlQuery movimento(connection);
        movimento.prepare(
            "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, Agente, "
            "CausaleMastrino, TotaleOperazione, DescrizioneOperazione, OraOperazione) VALUES "
            "(?,?,?,?,?,?,?,?)");
        QSqlQuery colonna(connection);
        colonna.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                        "Colonna, Polizza, Quietanza, ColonnaEntrata, ColonnaUscita) VALUES "
                        "(?,?,?,?,?,?,?,?)");
        const int total = registrations();
        // Last number given on each desk, indexed by the desk itself. Desks run from 1 to 4, so
        // slot 0 stays unused. The numbers go on from day to day without restarting.
        QList<int> numbers(Desks + 1, 0);
        QDate day = FirstDay;
        int onDay = 0;
        for (int g = 0; g < total; ++g) {
            const int desk = 1 + g % Desks;
            const int number = ++numbers[desk];
            const QString date = day.toString(Qt::ISODate);
            // Varies the amounts without a random generator, so every run has the same books: g =
            // 130 gives 10 + 910 % 900 + 0.30 = 20.30. The product g * 7 fits an int up to about
            // 306 million registrations.
            const double amount = 10 + (g * 7) % 900 + (g % 100) / 100.0;
            // One header and one column row per registration, sharing desk, number and date, which
            // the bare queries join on. The values are bound by position, so each list must keep
            // the order of the columns in its INSERT.
            for (const auto &[q, values] :
                 {std::pair{
                      &movimento,
                      QVariantList{desk, number, date, QString::number(10 + g % 40),
                                   QStringLiteral("VS01"), amount,
                                   QStringLiteral("REGISTRAZIONE %1").arg(g),
                                   QStringLiteral("10:%1:00").arg(g % 60, 2, 10, QChar('0'))}},
                  std::pair{&colonna,
                            QVariantList{desk, number, date, QStringLiteral("AGEN"), policyOf(g),
                                         QStringLiteral("0000000001"), amount, 0.0}}}) {
                for (int i = 0; i < values.size(); ++i)
                    q->bindValue(i, values[i]);
                exec(*q);
            }
            // Registrations go round the desks in turn, so a day is full after 250 * 4 = 1,000 of
            // them, 250 on each desk.
            if (++onDay == PerDeskDay * Desks) {
                onDay = 0;
                day = day.addDays(1);
            }
        }
        // No ANALYZE: the suite never runs it, so the planner sees the books as the programs do.
        connection.commit();
        made.lastDay = day;
        made.count = total;
        return made;
    }();
    return b;
}

JournalFilter monthOfDesk1()
{
    JournalFilter filter;
    filter.desk = 1;
    filter.to = books().lastDay;
    // Both ends count, so the default books hold 31 filled days here, 250 * 31 = 7,750
    // registrations of desk 1, far more than a page.
    filter.from = filter.to.addMonths(-1);
    return filter;
}

// A policy of desk 1 near the end of the books: its registrations lie years apart.
QString searchedPolicy()
{
    // Going back by Desks lands on desk 1 as long as the count is a multiple of four: 1,000,000 -
    // 4 = 999,996, whose remainder by 4 is 0, hence desk 1 and policy 10199996. Another count
    // would pick a policy of another desk, and the check in main would then stop the run.
    return policyOf(books().count - Desks);
}

// A text of one registration of desk 1 near the end of the books, typed in lower case.
QString searchedText()
{
    return QStringLiteral("registrazione %1").arg(books().count - Desks);
}

JournalFilter textOfDesk1()
{
    JournalFilter filter = monthOfDesk1();
    // Widened from the month to the whole of the books, so the date range does not narrow the
    // search.
    filter.from = FirstDay;
    filter.search = JournalFilter::Search::PayerOrDescription;
    filter.searched = searchedText();
    return filter;
}

void BM_JournalFirstPage(benchmark::State &state)
{
    // Made outside the loop, so only the reading is timed.
    const JournalFilter filter = monthOfDesk1();
    for (auto _ : state)
        benchmark::DoNotOptimize(readJournalPage(filter, std::nullopt, PageRows).size());
}

void BM_JournalPolicySearch(benchmark::State &state)
{
    JournalFilter filter = monthOfDesk1();
    // The same range that BM_BarePolicySearch binds; the two must stay equal for their ratio to
    // mean anything.
    filter.from = FirstDay;
    filter.search = JournalFilter::Search::Policy;
    filter.searched = searchedPolicy();
    for (auto _ : state)
        benchmark::DoNotOptimize(readJournalPage(filter, std::nullopt, PageRows).size());
}

void BM_JournalTextSearch(benchmark::State &state)
{
    const JournalFilter filter = textOfDesk1();
    for (auto _ : state)
        benchmark::DoNotOptimize(readJournalPage(filter, std::nullopt, PageRows).size());
}

// The same rows through a statement prepared once: the floor any reading of them stands on.
int readAll(QSqlQuery &q)
{
    // Bound values stay with a prepared QSqlQuery, so each call runs the statement again without
    // binding anew.
    exec(q);
    int rows = 0;
    while (q.next()) {
        // Ten is the number of columns in each bare SELECT, and has to change with them. Every
        // value is fetched, since the journal's side has to read its columns too.
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

const char *const BareColumns =
    "SELECT Cassa, NumeroRegistrazione, DataRegistrazione, OraOperazione, CausaleMastrino, "
    "DescrizioneOperazione, Agente, TotaleOperazione, Storno, Stornato FROM Movimenti ";

void BM_BareFirstPage(benchmark::State &state)
{
    const JournalFilter filter = monthOfDesk1();
    QSqlQuery q(Database::of(FondoDat).connection());
    // The dates are stored as ISO text, whose alphabetical order is the order of the days, so
    // BETWEEN works on the strings. The descending order makes LIMIT keep the newest rows.
    q.prepare(QString::fromLatin1(BareColumns) +
              "WHERE Cassa = ? AND DataRegistrazione BETWEEN ? AND ? ORDER BY Cassa DESC, "
              "DataRegistrazione DESC, NumeroRegistrazione DESC LIMIT ?");
    for (const QVariant &v : {QVariant(1), QVariant(filter.from.toString(Qt::ISODate)),
                              QVariant(filter.to.toString(Qt::ISODate)), QVariant(PageRows)})
        q.addBindValue(v);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(q));
}

void BM_BarePolicySearch(benchmark::State &state)
{
    QSqlQuery q(Database::of(FondoDat).connection());
    // The policy's rows found through its indexes, their registrations through the key.
    q.prepare(QStringLiteral(
        "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione, OraOperazione, "
        "CausaleMastrino, DescrizioneOperazione, Agente, TotaleOperazione, Storno, Stornato FROM "
        "(SELECT Cassa, DataRegistrazione, NumeroRegistrazione FROM Colonne WHERE Polizza = ? "
        "UNION SELECT Cassa, DataRegistrazione, NumeroRegistrazione FROM Titoli WHERE Polizza = "
        "?) AS p CROSS JOIN Movimenti AS m USING (Cassa, DataRegistrazione, NumeroRegistrazione) "
        "WHERE m.Cassa = ? AND m.DataRegistrazione BETWEEN ? AND ? ORDER BY m.Cassa DESC, "
        "m.DataRegistrazione DESC, m.NumeroRegistrazione DESC LIMIT ?"));
    // The policy is bound twice, once for each half of the UNION.
    for (const QVariant &v : {QVariant(searchedPolicy()), QVariant(searchedPolicy()), QVariant(1),
                              QVariant(FirstDay.toString(Qt::ISODate)),
                              QVariant(books().lastDay.toString(Qt::ISODate)), QVariant(PageRows)})
        q.addBindValue(v);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(q));
}

// The registrations the text index finds, through their key.
const char *const BareTextSearch =
    "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione, OraOperazione, CausaleMastrino, "
    "DescrizioneOperazione, Agente, TotaleOperazione, Storno, Stornato FROM (SELECT DISTINCT "
    "Cassa, DataRegistrazione, NumeroRegistrazione FROM TestiMovimenti WHERE TestiMovimenti MATCH "
    "?) AS t CROSS JOIN Movimenti AS m USING (Cassa, DataRegistrazione, NumeroRegistrazione) "
    "WHERE m.Cassa = ? AND m.DataRegistrazione BETWEEN ? AND ? ORDER BY m.Cassa DESC, "
    "m.DataRegistrazione DESC, m.NumeroRegistrazione DESC LIMIT ?";

QVariantList bareTextValues()
{
    // The double quotes make the text one phrase for MATCH, so the word and the number must stand
    // next to each other in that order. The values follow the placeholders of BareTextSearch:
    // text, desk, first day, last day, rows.
    return {QLatin1Char('"') + searchedText() + QLatin1Char('"'), 1, FirstDay.toString(Qt::ISODate),
            books().lastDay.toString(Qt::ISODate), PageRows};
}

void BM_BareTextSearch(benchmark::State &state)
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.prepare(QString::fromLatin1(BareTextSearch));
    for (const QVariant &v : bareTextValues())
        q.addBindValue(v);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(q));
}

// Shows whether SQLite really goes through the text index and the key, without which the bare side
// would be a poor yardstick.
void printTextSearchPlan()
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(BareTextSearch));
    for (const QVariant &v : bareTextValues())
        q.addBindValue(v);
    exec(q);
    std::printf("Plan of the search by text:\n");
    // SQLite puts the readable description of each step in the fourth column of the plan.
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}

// Each journal benchmark is registered next to its bare twin, so the two run one after the other.
// main looks the results up by these function names, so renaming one means changing its string
// there as well.
BENCHMARK(BM_JournalFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalPolicySearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePolicySearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalTextSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareTextSearch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before books() opens a connection, as Qt loads its SQL drivers as plugins.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the store now, so that no benchmark has the cost of it in its first pass.
    const Books &b = books();
    JournalFilter policy = monthOfDesk1();
    policy.from = FirstDay;
    policy.search = JournalFilter::Search::Policy;
    policy.searched = searchedPolicy();
    const qsizetype found = readJournalPage(policy, std::nullopt, PageRows).size();
    std::printf("Registrations: %d over %d desks (DESK_BENCH_JOURNAL_ROWS sets another number); "
                "policy %s found in %d registrations\n",
                b.count, Desks, qPrintable(searchedPolicy()), int(found));
    const qsizetype foundByText = readJournalPage(textOfDesk1(), std::nullopt, PageRows).size();
    std::printf("Text \"%s\" found in %d registrations\n", qPrintable(searchedText()),
                int(foundByText));
    printTextSearchPlan();
    // A search that finds nothing would be timed as a very fast one, so the run ends here instead.
    // The full page also needs at least 100 registrations on desk 1, that is 400 in all.
    if (found == 0 || foundByText == 0 ||
        readJournalPage(monthOfDesk1(), std::nullopt, PageRows).size() != PageRows) {
        std::fprintf(stderr, "the journal does not read what the books hold\n");
        return 1;
    }
    desk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("journal first page / bare indexed query (aim: 1.3 or less)",
                        "BM_JournalFirstPage", "BM_BareFirstPage");
    reporter.printRatio("journal policy search / bare indexed query (aim: 1.3 or less)",
                        "BM_JournalPolicySearch", "BM_BarePolicySearch");
    // The policy search must not grow with the books: the same time at 10k as at 1M.
    desk::bench::Stopwatch watch;
    constexpr int Searches = 200;
    for (int i = 0; i < Searches; ++i)
        benchmark::DoNotOptimize(readJournalPage(policy, std::nullopt, PageRows).size());
    // The elapsed seconds become the mean milliseconds of one search: 0.1 s over 200 searches is
    // 0.5 ms.
    desk::bench::printAim(QStringLiteral("journal search by policy at %1 registrations, ms")
                              .arg(b.count)
                              .toStdString(),
                          1, true, watch.elapsed().wall * 1e3 / Searches);
    reporter.printRatio("journal text search / bare indexed query (aim: 1.3 or less)",
                        "BM_JournalTextSearch", "BM_BareTextSearch");
    // Built before the watch starts, so only the searches are counted.
    const JournalFilter text = textOfDesk1();
    desk::bench::Stopwatch textWatch;
    for (int i = 0; i < Searches; ++i)
        benchmark::DoNotOptimize(readJournalPage(text, std::nullopt, PageRows).size());
    desk::bench::printAim(
        QStringLiteral("journal search by text at %1 registrations, ms").arg(b.count).toStdString(),
        20, true, textWatch.elapsed().wall * 1e3 / Searches);
    benchmark::Shutdown();
    // Left to the destructor of the static in books(), they would go only after main had returned
    // and app was already destroyed.
    books().aliases.reset(); // the connections go before the application object
    return 0;
}
