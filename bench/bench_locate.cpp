// Locate by the first letters of a name, ignoring case, on the agents' table at 10,000, 100,000
// and 1,000,000 rows: the cost stays flat because the prefix is a range of an index. Each size
// runs on SQLite and, when the test script started a server, on PostgreSQL, in pairs with the bare
// indexed range query of the same predicate.

#include "runtime/store/Database.h"
#include "runtime/store/Schema.h"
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
    q.prepare("INSERT INTO Produttori (Codice, Nominativo, Citta, Ritenuta) VALUES (?, ?, "
              "'VENEZIA', 1.5)");
    for (int i = 0; i < rows; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, name(i));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    t.commit();
    db.exec(db.driver() == Driver::Postgres ? "ANALYZE Produttori" : "ANALYZE");
}

// The prefix an operator types (lower case) for lookup k.
QString prefixOf(int k, int rows)
{
    return name((k * 7919) % rows).left(4).toLower();
}

// The bare side: the indexed range query with the same predicate, order and columns, prepared
// once, its two bounds bound, the row read.
class BareLocate
{
public:
    BareLocate() : m_db(Database::of(FondoDat)), m_query(m_db.connection())
    {
        const FieldDef &field = *Schema::find("Produttori")->field("Nominativo");
        const QString column = Schema::foldedColumn(m_db, field);
        m_query.setForwardOnly(true);
        if (!m_query.prepare(
                QStringLiteral("SELECT RecId, Codice, Nominativo, Citta, Ritenuta FROM "
                               "Produttori WHERE %1 >= ? AND %1 < ? ORDER BY Codice, "
                               "RecId LIMIT 1")
                    .arg(column)))
            qFatal("%s", qPrintable(m_query.lastError().text()));
    }
    bool locate(const QString &prefix)
    {
        const QString from = Schema::foldedText(m_db, prefix);
        QString to = from;
        to[to.size() - 1] = QChar(to.back().unicode() + 1);
        m_query.bindValue(0, from);
        m_query.bindValue(1, to);
        if (!m_query.exec())
            qFatal("%s", qPrintable(m_query.lastError().text()));
        const bool found = m_query.next();
        if (found)
            for (int i = 0; i < 5; ++i)
                m_query.value(i);
        m_query.finish();
        return found;
    }

private:
    Database &m_db;
    QSqlQuery m_query;
};

// Median milliseconds of one locate and of the bare query, in pairs. Both sides go through the
// same prefixes in the same order, so in each pair the side that goes first meets the pages
// cold and the other finds them warm, alternately.
desk::bench::PairTimes locateTimes(int rows)
{
    Table agents(FondoDat, "Produttori");
    agents.open();
    BareLocate bare;
    int locateCount = 0, bareCount = 0;
    return desk::bench::runPairs(
        Lookups, nullptr,
        [&] {
            const QString prefix = prefixOf(locateCount++, rows);
            if (!agents.locate("Nominativo", prefix))
                qFatal("prefix %s not found", qPrintable(prefix));
        },
        [&] {
            const QString prefix = prefixOf(bareCount++, rows);
            if (!bare.locate(prefix))
                qFatal("prefix %s not found by the bare query", qPrintable(prefix));
        });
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
        double bareRatio = 0;
        for (int rows : Sizes) {
            TempAliases aliases(engine);
            fill(rows);
            const desk::bench::PairTimes times = locateTimes(rows);
            ms[rows] =
                desk::bench::PairTimes::medianOf(times.measured, &desk::bench::Sample::wall) * 1e3;
            bareRatio = times.ratio(&desk::bench::Sample::wall);
            std::printf(
                "  %s, %7d agents: locate %.3f ms, bare query %.3f ms (medians of %d pairs)\n",
                engineName, rows, ms[rows],
                desk::bench::PairTimes::medianOf(times.baseline, &desk::bench::Sample::wall) * 1e3,
                Lookups);
        }
        const std::string on = std::string(" on ") + engineName;
        desk::bench::printAim("locate at 1,000,000 rows, ms" + on, 1, true, ms[1000000]);
        desk::bench::printAim("locate at 1,000,000 rows / bare indexed range query" + on, 1.1, true,
                              bareRatio);
        desk::bench::printAim("locate at 1,000,000 rows / at 10,000 rows" + on, 3, true,
                              ms[1000000] / ms[10000]);
    }
    return 0;
}
