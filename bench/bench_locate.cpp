// Locate by the first letters of a name, ignoring case, on the agents' table at 10,000, 100,000
// and 1,000,000 rows: the cost stays flat because the prefix is a range of an index. Each size
// runs on SQLite and, when the test script started a server, on PostgreSQL.

#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

using namespace desk::store;
using desk::test::TempAliases;

namespace {

constexpr int Sizes[] = {10000, 100000, 1000000};
constexpr int Lookups = 400;

// Six pseudo-random letters: a four-letter prefix matches a handful of rows at any size.
QString name(int i)
{
    quint32 h = quint32(i) * 2654435761u;
    QString s;
    for (int k = 0; k < 6; ++k) {
        s += QChar('A' + h % 26);
        h /= 26;
    }
    return s + QStringLiteral(" SRL");
}

void fill(int rows)
{
    Database &db = Database::of(FondoDat);
    Transaction t(db);
    QSqlQuery q(db.connection());
    q.prepare("INSERT INTO Produttori (Codice, Nominativo, Citta, Ritenuta) VALUES (?, ?, 'VENEZIA', 1.5)");
    for (int i = 0; i < rows; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, name(i));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    t.commit();
    db.exec(db.driver() == Driver::Postgres ? "ANALYZE Produttori" : "ANALYZE");
}

// Median milliseconds of one locate, with the prefix typed by an operator (lower case).
double locateMs(int rows)
{
    Table agents(FondoDat, "Produttori");
    agents.open();
    std::vector<double> times;
    for (int k = 0; k < Lookups; ++k) {
        const QString prefix = name((k * 7919) % rows).left(4).toLower();
        desk::bench::Stopwatch watch;
        if (!agents.locate("Nominativo", prefix))
            qFatal("prefix %s not found", qPrintable(prefix));
        times.push_back(watch.elapsed().wall * 1e3);
    }
    return desk::bench::median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<TempAliases::Engine> engines{TempAliases::Engine::Sqlite};
    if (TempAliases::postgresAvailable())
        engines.push_back(TempAliases::Engine::Postgres);
    for (TempAliases::Engine engine : engines) {
        const char *engineName = engine == TempAliases::Engine::Sqlite ? "SQLite" : "PostgreSQL";
        std::map<int, double> ms;
        for (int rows : Sizes) {
            TempAliases aliases(engine);
            fill(rows);
            ms[rows] = locateMs(rows);
            std::printf("  %s, %7d agents: locate %.3f ms (median of %d)\n", engineName, rows, ms[rows], Lookups);
        }
        const std::string on = std::string(" on ") + engineName;
        desk::bench::printAim("locate at 1,000,000 rows, ms" + on, 1, true, ms[1000000]);
        desk::bench::printAim("locate at 1,000,000 rows / at 10,000 rows" + on, 1.5, true,
                              ms[1000000] / ms[10000]);
    }
    return 0;
}
