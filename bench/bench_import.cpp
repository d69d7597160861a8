// Importing a legacy Colonne table of a million rows, against the bare work in the same run: pxlib
// reading the same file record by record and a bare SQLite transaction inserting the same rows.
// DESK_BENCH_IMPORT_ROWS sets another size (the default is 1,000,000): pxlib's writer, which
// rewrites the file header for every record, needs many minutes for the million-row archive on a
// busy machine before anything is measured. The archive has 32 KB data blocks, so that the
// baseline's record-by-record pxlib read, which scans the block list for every record, does not
// flatter the ratio.

#include "runtime/store/Database.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/TempAliases.h"
#include "admin/LegacyImport.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstring>
#include <memory>

using namespace desk::store;

namespace {

constexpr qint64 JulianDayOfDayZero = 1721425;

int rowsToImport()
{
    const int fromEnv = qEnvironmentVariableIntValue("DESK_BENCH_IMPORT_ROWS");
    return fromEnv > 0 ? fromEnv : 1000000;
}

struct Archive
{
    std::unique_ptr<desk::test::TempAliases> aliases;
    std::unique_ptr<QTemporaryDir> legacy;
    int rows = 0;
};

Archive &archive()
{
    static Archive a;
    if (a.aliases)
        return a;
    a.aliases = std::make_unique<desk::test::TempAliases>();
    a.legacy = std::make_unique<QTemporaryDir>();
    a.rows = rowsToImport();
    desk::test::ParadoxWriter writer(a.legacy->filePath("Colonne.db"),
                                     {{"Cassa", pxfShort, 2},
                                      {"NumeroRegistrazione", pxfLong, 4},
                                      {"DataRegistrazione", pxfDate, 4},
                                      {"Colonna", pxfAlpha, 4},
                                      {"Polizza", pxfAlpha, 8},
                                      {"Quietanza", pxfAlpha, 10},
                                      {"DescrizioneOperazione", pxfAlpha, 30},
                                      {"ColonnaEntrata", pxfNumber, 8},
                                      {"ColonnaUscita", pxfNumber, 8},
                                      {"Spef", pxfAlpha, 1},
                                      {"CausaleMastrino", pxfAlpha, 4}},
                                     1252, 32);
    const QDate first(1998, 1, 2);
    for (int i = 0; i < a.rows; ++i)
        writer.addRow({1 + i % 4, 1 + i / 5, first.addDays(i / 400), "AGEN",
                       QByteArray::number(10000000 + i % 977), "0000000001",
                       QByteArray("VERSAMENTO PREMI CITT\xC0"), 100.25 + i % 100, QVariant(), "S",
                       "VS01"});
    writer.close();
    return a;
}

void emptyColonne()
{
    Database::of(FondoDat).exec(QStringLiteral("DELETE FROM Colonne"));
}

void BM_ImportColonne(benchmark::State &state)
{
    Archive &a = archive();
    QString ignored;
    QTextStream progress(&ignored);
    for (auto _ : state) {
        state.PauseTiming();
        emptyColonne();
        state.ResumeTiming();
        desk::admin::LegacyImport import(a.legacy->path(), false, progress);
        const auto results = import.run();
        if (results.size() != 1 || results[0].rowsWritten != a.rows)
            state.SkipWithError("import did not bring every row over");
    }
}

// What the import does with nothing around it: pxlib's record reads, the field conversions the
// stored types need, one prepared INSERT per row in one transaction.
void BM_BarePxlibAndInserts(benchmark::State &state)
{
    Archive &a = archive();
    Database &db = Database::of(FondoDat);
    const QByteArray path = QFile::encodeName(a.legacy->filePath("Colonne.db"));
    for (auto _ : state) {
        state.PauseTiming();
        emptyColonne();
        state.ResumeTiming();
        pxdoc_t *doc = PX_new();
        PX_open_file(doc, path.constData());
        QByteArray record(PX_get_recordsize(doc), '\0');
        char *r = record.data();
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery insert(db.connection());
        insert.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                       "Colonna, Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, "
                       "ColonnaUscita, Spef, CausaleMastrino) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        const int rows = PX_get_num_records(doc);
        for (int i = 0; i < rows; ++i) {
            PX_get_record(doc, i, r);
            short cassa = 0;
            long number = 0, days = 0;
            double in = 0, out = 0;
            PX_get_data_short(doc, r, 2, &cassa);
            PX_get_data_long(doc, r + 2, 4, &number);
            PX_get_data_long(doc, r + 6, 4, &days);
            const bool hasOut = PX_get_data_double(doc, r + 70, 8, &out) > 0;
            PX_get_data_double(doc, r + 62, 8, &in);
            auto text = [r](int offset, int length) {
                return QString::fromLatin1(r + offset, int(strnlen(r + offset, size_t(length))));
            };
            insert.bindValue(0, int(cassa));
            insert.bindValue(1, int(number));
            insert.bindValue(2,
                             QDate::fromJulianDay(days + JulianDayOfDayZero).toString(Qt::ISODate));
            insert.bindValue(3, text(10, 4));
            insert.bindValue(4, text(14, 8));
            insert.bindValue(5, text(22, 10));
            insert.bindValue(6, text(32, 30));
            insert.bindValue(7, in);
            insert.bindValue(8, hasOut ? QVariant(out) : QVariant());
            insert.bindValue(9, text(78, 1));
            insert.bindValue(10, text(79, 4));
            insert.exec();
        }
        db.exec(QStringLiteral("COMMIT"));
        PX_delete(doc);
    }
}

BENCHMARK(BM_ImportColonne)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BarePxlibAndInserts)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Colonne rows: %d (DESK_BENCH_IMPORT_ROWS sets another size)\n", rowsToImport());
    desk::bench::RatioReporter reporter(desk::bench::RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("import / bare pxlib read and inserts (aim: 1.5 or less)",
                        "BM_ImportColonne/iterations:1", "BM_BarePxlibAndInserts/iterations:1");
    benchmark::Shutdown();
    archive().aliases.reset(); // the connections go before the application object
    return 0;
}
