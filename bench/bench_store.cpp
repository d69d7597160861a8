// Key search and locate of the table store on big shared tables: a 200,000-row Abi and a
// 1,000,000-row Colonne built once per run in a temporary folder. Each case runs through a
// Table cursor and, as the baseline, as the same query prepared once on the bare SQLite
// connection; the run ends with the ratios store/bare.

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>

using namespace desk::store;

namespace {

constexpr int Banks = 2000;
constexpr int BranchesPerBank = 100; // the first row of a bank names it
constexpr int Registrations = 250000;
constexpr int ColumnsPerRegistration = 4; // 1,000,000 Colonne rows
constexpr int DeskNumbers[] = {1, 2, 3, 4, 9};
const QDate FirstDay(2015, 1, 2);
constexpr int RegistrationsPerDay = 250;

QString abiCode(int bank)
{
    return QStringLiteral("%1").arg(1000 + bank, 4, 10, QLatin1Char('0'));
}
QString cabCode(int branch)
{
    return QStringLiteral("%1").arg(branch, 5, 10, QLatin1Char('0'));
}
QString bankName(int bank)
{
    return QStringLiteral("ISTITUTO BANCARIO %1").arg(abiCode(bank));
}

struct Registration
{
    int desk;
    int number;
    QDate date;
};

Registration registration(int i)
{
    return {DeskNumbers[i % 5], i / 5 + 1, FirstDay.addDays(i / RegistrationsPerDay)};
}

QString policy(int i)
{
    return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
}
QString description(int i)
{
    return QStringLiteral("INCASSO POLIZZA %1").arg(policy(i));
}

void execOrThrow(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

// Fills the two tables with one transaction each and one prepared insert.
void fillAbi(Database &db)
{
    Transaction t(db);
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO Abi (ABI, CAB, Banca, Filiale) VALUES (?, ?, ?, ?)"));
    for (int bank = 0; bank < Banks; ++bank) {
        for (int branch = 0; branch < BranchesPerBank; ++branch) {
            q.bindValue(0, abiCode(bank));
            q.bindValue(1, cabCode(branch));
            q.bindValue(2, branch == 0 ? QVariant(bankName(bank)) : QVariant());
            q.bindValue(3, branch == 0 ? QVariant()
                                       : QVariant(QStringLiteral("FILIALE N. %1").arg(branch)));
            execOrThrow(q);
        }
    }
    t.commit();
}

void fillColonne(Database &db)
{
    static const char *const columnCodes[ColumnsPerRegistration] = {"AGEN", "RITA", "IORD", "ASSI"};
    Transaction t(db);
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral(
        "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, "
        "Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, Spef, CausaleMastrino) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Registrations; ++i) {
        const Registration r = registration(i);
        const QString date = r.date.toString(Qt::ISODate);
        for (int c = 0; c < ColumnsPerRegistration; ++c) {
            q.bindValue(0, r.desk);
            q.bindValue(1, r.number);
            q.bindValue(2, date);
            q.bindValue(3, QString::fromLatin1(columnCodes[c]));
            q.bindValue(4, policy(i));
            q.bindValue(5, QStringLiteral("0000000001"));
            q.bindValue(6, description(i));
            q.bindValue(7, c == 0 ? 100.0 + i % 900 : 0.0);
            q.bindValue(8, c == 1 ? 10.0 : 0.0);
            q.bindValue(9, QVariant());
            q.bindValue(10, QStringLiteral("MO30"));
            execOrThrow(q);
        }
    }
    t.commit();
}

// The searched keys and texts, spread over the table so that locate scans near, middle and far.
QVariantList abiKey(int k)
{
    return {abiCode((k * 7919) % Banks), cabCode((k * 31) % BranchesPerBank)};
}
QString abiLocateText(int k)
{
    return bankName((k % 3 * 2 + 1) * Banks / 6).toLower();
}
QVariantList colonneKey(int k)
{
    const Registration r = registration((k * 104729) % Registrations);
    return {r.desk, r.number, r.date};
}
QString colonneLocateText(int k)
{
    return description((k % 3 * 2 + 1) * Registrations / 6).toLower();
}
constexpr int KeyCycle = 1024;

// --- through the table store ---------------------------------------------------------------

void storeFindKey(benchmark::State &state, const char *table, const char *index,
                  QVariantList (*key)(int))
{
    Table t(FondoDat, QString::fromLatin1(table));
    t.setIndexName(QString::fromLatin1(index));
    t.open();
    int k = 0;
    for (auto _ : state) {
        if (!t.findKey(key(k++ % KeyCycle)))
            return state.SkipWithError("key not found");
    }
}

void storeLocate(benchmark::State &state, const char *table, const char *field,
                 QString (*text)(int))
{
    Table t(FondoDat, QString::fromLatin1(table));
    t.open();
    int k = 0;
    for (auto _ : state) {
        if (!t.locate(QString::fromLatin1(field), text(k++ % KeyCycle)))
            return state.SkipWithError("text not found");
    }
}

// --- the same queries on the bare connection -------------------------------------------------

// Runs a query prepared once and reads the whole found row, as the cursor does.
void bareQuery(benchmark::State &state, const QString &sql,
               const std::function<QVariantList(int)> &binds)
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return state.SkipWithError(q.lastError().text().toStdString().c_str());
    int k = 0;
    for (auto _ : state) {
        const QVariantList values = binds(k++ % KeyCycle);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec() || !q.next())
            return state.SkipWithError("row not found");
        const int columns = q.record().count();
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        q.finish();
    }
}

const QString AbiColumns = QStringLiteral("RecId, ABI, CAB, Banca, Filiale");
const QString ColonneColumns = QStringLiteral(
    "RecId, Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, Quietanza, "
    "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, Spef, CausaleMastrino");

void bareAbiFindKey(benchmark::State &state)
{
    bareQuery(state,
              QStringLiteral(
                  "SELECT %1 FROM Abi WHERE ABI = ? AND CAB = ? ORDER BY ABI, CAB, RecId LIMIT 1")
                  .arg(AbiColumns),
              abiKey);
}

void bareAbiLocate(benchmark::State &state)
{
    bareQuery(
        state,
        QStringLiteral("SELECT %1 FROM Abi WHERE lower(CAST(Banca AS TEXT)) LIKE ? ESCAPE '\\' "
                       "ORDER BY ABI, CAB, RecId LIMIT 1")
            .arg(AbiColumns),
        [](int k) { return QVariantList{abiLocateText(k) + QLatin1Char('%')}; });
}

void bareColonneFindKey(benchmark::State &state)
{
    bareQuery(
        state,
        QStringLiteral("SELECT %1 FROM Colonne WHERE Cassa = ? AND NumeroRegistrazione = ? AND "
                       "DataRegistrazione = ? ORDER BY Cassa, NumeroRegistrazione, "
                       "DataRegistrazione, RecId LIMIT 1")
            .arg(ColonneColumns),
        [](int k) {
            QVariantList key = colonneKey(k);
            key[2] = key[2].toDate().toString(Qt::ISODate);
            return key;
        });
}

void bareColonneLocate(benchmark::State &state)
{
    bareQuery(
        state,
        QStringLiteral("SELECT %1 FROM Colonne WHERE lower(CAST(DescrizioneOperazione AS TEXT)) "
                       "LIKE ? ESCAPE '\\' ORDER BY RecId LIMIT 1")
            .arg(ColonneColumns),
        [](int k) { return QVariantList{colonneLocateText(k) + QLatin1Char('%')}; });
}

struct Case
{
    const char *label;
    std::function<void(benchmark::State &)> store;
    std::function<void(benchmark::State &)> bare;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    {
        QFile ini(dir.filePath(QStringLiteral("aliases.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream(&ini) << "[FondoDat]\nDRIVER=sqlite\nPATH=" << dir.path() << "\n";
    }
    qputenv("DESK_ALIASES", dir.filePath(QStringLiteral("aliases.ini")).toLocal8Bit());
    try {
        QElapsedTimer clock;
        clock.start();
        Database &db = Database::create(FondoDat);
        Schema::createMissing(db, AliasKind::Shared);
        fillAbi(db);
        fillColonne(db);
        std::printf("%d Abi and %d Colonne rows built in %.1f s\n", Banks * BranchesPerBank,
                    Registrations * ColumnsPerRegistration, clock.elapsed() / 1000.0);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    const std::vector<Case> cases{
        {"Abi findKey", [](auto &s) { storeFindKey(s, "Abi", "", abiKey); }, bareAbiFindKey},
        {"Abi locate", [](auto &s) { storeLocate(s, "Abi", "Banca", abiLocateText); },
         bareAbiLocate},
        {"Colonne findKey",
         [](auto &s) { storeFindKey(s, "Colonne", "IdxRegistrazione", colonneKey); },
         bareColonneFindKey},
        {"Colonne locate",
         [](auto &s) { storeLocate(s, "Colonne", "DescrizioneOperazione", colonneLocateText); },
         bareColonneLocate}};
    for (const Case &c : cases) {
        benchmark::RegisterBenchmark((std::string("store/") + c.label).c_str(), c.store)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("bare/") + c.label).c_str(), c.bare)
            ->Unit(benchmark::kMicrosecond);
    }
    desk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nstore/bare (CPU time per search)\n");
    for (const Case &c : cases)
        reporter.printRatio(c.label, std::string("store/") + c.label,
                            std::string("bare/") + c.label);
    benchmark::Shutdown();
    Database::closeAll();
    return 0;
}
