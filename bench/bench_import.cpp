// Importing a legacy Colonne table of a million rows, against the bare work in the same run: a
// plain reader of the file format walking the data blocks once, in file order, and one prepared
// INSERT per row in one transaction on the same books. DESK_BENCH_IMPORT_ROWS sets another size
// (the default is 1,000,000): pxlib's writer, which rewrites the file header for every record,
// needs many minutes for the million-row archive on a busy machine before anything is measured.
// The archive has 32 KB data blocks, the largest a table's creator may choose.

#include "admin/LegacyImport.h"
#include "runtime/store/Database.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/TempAliases.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

// pxlib's codes of the kinds of field, for its writer; the bare reader does without pxlib.
extern "C" {
#include <paradox.h>
}

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace desk::store;

namespace {

constexpr qint64 JulianDayOfDayZero = 1721425;

int rowsToImport()
{
    const int fromEnv = qEnvironmentVariableIntValue("DESK_BENCH_IMPORT_ROWS");
    return fromEnv > 0 ? fromEnv : 1000000;
}

// The archive's fields in file order, named as the Colonne fields they fill.
const QList<desk::test::ParadoxWriter::Field> &archiveFields()
{
    static const QList<desk::test::ParadoxWriter::Field> fields{
        {"Cassa", pxfShort, 2},
        {"NumeroRegistrazione", pxfLong, 4},
        {"DataRegistrazione", pxfDate, 4},
        {"Colonna", pxfAlpha, 4},
        {"Polizza", pxfAlpha, 8},
        {"Quietanza", pxfAlpha, 10},
        {"DescrizioneOperazione", pxfAlpha, 30},
        {"ColonnaEntrata", pxfNumber, 8},
        {"ColonnaUscita", pxfNumber, 8},
        {"Spef", pxfAlpha, 1},
        {"CausaleMastrino", pxfAlpha, 4}};
    return fields;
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
    desk::test::ParadoxWriter writer(a.legacy->filePath("Colonne.db"), archiveFields(), 1252, 32);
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

// What a side left in Colonne: its rows and a digest of every stored value with its kind, in the
// order the rows went in. Both sides must leave the same.
struct ImportedRows
{
    qint64 count = 0;
    QByteArray digest;
    bool operator==(const ImportedRows &) const = default;
};

ImportedRows importedRows()
{
    QSqlQuery rows(Database::of(FondoDat).connection());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(
            "SELECT Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, Quietanza, "
            "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, Spef, CausaleMastrino "
            "FROM Colonne ORDER BY RecId")))
        qFatal("Colonne not readable: %s", qPrintable(rows.lastError().text()));
    ImportedRows imported;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    while (rows.next()) {
        ++imported.count;
        for (int i = 0; i < archiveFields().size(); ++i) {
            const QVariant value = rows.value(i);
            digest.addData(value.isNull() ? QByteArray("null")
                                          : QByteArray(value.metaType().name()) + ':' +
                                                value.toString().toUtf8());
            digest.addData(QByteArrayView("|"));
        }
    }
    imported.digest = digest.result();
    return imported;
}

std::optional<ImportedRows> rowsOfImport;
std::optional<ImportedRows> rowsOfBare;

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
    rowsOfImport = importedRows();
}

// A bare reader of a Paradox table. The file's header gives the record size, the header size,
// the block size and the first data block; each block opens with the number of the next one (0
// after the last) and the offset of its last record, and its records follow. Each block is read
// whole, once, as the chain leads.
template <typename TakeRecord> int readRecordsByBlock(const QString &path, TakeRecord &&takeRecord)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        qFatal("%s not readable", qPrintable(path));
    const QByteArray head = file.read(0x10);
    if (head.size() != 0x10)
        qFatal("%s: header cut short", qPrintable(path));
    const qint64 recordSize = qFromLittleEndian<quint16>(head.constData() + 0x00);
    const qint64 headerSize = qFromLittleEndian<quint16>(head.constData() + 0x02);
    const qint64 blockSize = qint64(uchar(head[0x05])) * 1024;
    constexpr int BlockHeadSize = 6;
    QByteArray block(blockSize, '\0');
    int records = 0;
    for (int next = qFromLittleEndian<quint16>(head.constData() + 0x0E); next != 0;) {
        if (!file.seek(headerSize + (next - 1) * blockSize) ||
            file.read(block.data(), blockSize) != blockSize)
            qFatal("%s: data block %d cut short", qPrintable(path), next);
        // Signed: an empty block has minus one record's length.
        const qint64 lastRecordAt = qFromLittleEndian<qint16>(block.constData() + 4);
        const char *record = block.constData() + BlockHeadSize;
        for (qint64 at = 0; at <= lastRecordAt; at += recordSize, ++records)
            takeRecord(record + at);
        next = qFromLittleEndian<quint16>(block.constData());
    }
    return records;
}

// Paradox stores numbers big-endian with the sign bit turned over, so that they sort as bytes; a
// field of zero bytes is empty.
bool isBlank(const char *field, int length)
{
    for (int i = 0; i < length; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

QVariant shortAt(const char *field)
{
    if (isBlank(field, 2))
        return {};
    return int(qint16(qFromBigEndian<quint16>(field) ^ 0x8000u));
}

QVariant longAt(const char *field)
{
    if (isBlank(field, 4))
        return {};
    return qint32(qFromBigEndian<quint32>(field) ^ 0x80000000u);
}

// A positive number has the sign bit set, a negative one every bit turned over.
QVariant numberAt(const char *field)
{
    if (isBlank(field, 8))
        return {};
    constexpr quint64 SignBit = quint64(1) << 63;
    quint64 bits = qFromBigEndian<quint64>(field);
    bits = (bits & SignBit) ? bits & ~SignBit : ~bits;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A day count from the start of year 1 as the books' ISO text.
QVariant dateAt(const char *field)
{
    const QVariant days = longAt(field);
    if (days.isNull())
        return {};
    int year = 0, month = 0, day = 0;
    QDate::fromJulianDay(days.toInt() + JulianDayOfDayZero).getDate(&year, &month, &day);
    const char16_t text[10] = {char16_t(u'0' + year / 1000),
                               char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),
                               u'-',
                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),
                               u'-',
                               char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// Code page 1252: Latin-1 but for the printable characters it puts at 0x80 to 0x9F.
const std::array<QChar, 256> &codePage1252()
{
    static const std::array<QChar, 256> chars = [] {
        constexpr char16_t From0x80[32] = {
            0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
        std::array<QChar, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] = b >= 0x80 && b < 0xA0 ? QChar(From0x80[b - 0x80]) : QChar(b);
        return table;
    }();
    return chars;
}

QVariant textAt(const char *field, int length)
{
    const int size = int(strnlen(field, size_t(length)));
    if (size == 0)
        return {};
    const std::array<QChar, 256> &chars = codePage1252();
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < size; ++i)
        out[i] = chars[uchar(field[i])];
    return text;
}

// What the import does with nothing around it: the file read a block at a time, the field
// conversions the stored types need, one prepared INSERT per row in one transaction.
void BM_BareBlockReadAndInserts(benchmark::State &state)
{
    Archive &a = archive();
    Database &db = Database::of(FondoDat);
    const auto &fields = archiveFields();
    QList<int> offsets; // of the fields within a record
    int offset = 0;
    for (const auto &field : fields) {
        offsets << offset;
        offset += field.length;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyColonne();
        state.ResumeTiming();
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery insert(db.connection());
        insert.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                       "Colonna, Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, "
                       "ColonnaUscita, Spef, CausaleMastrino) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        const int rows =
            readRecordsByBlock(a.legacy->filePath("Colonne.db"), [&](const char *record) {
                insert.bindValue(0, shortAt(record + offsets[0]));
                insert.bindValue(1, longAt(record + offsets[1]));
                insert.bindValue(2, dateAt(record + offsets[2]));
                for (int i : {3, 4, 5, 6})
                    insert.bindValue(i, textAt(record + offsets[i], fields[i].length));
                insert.bindValue(7, numberAt(record + offsets[7]));
                insert.bindValue(8, numberAt(record + offsets[8]));
                for (int i : {9, 10})
                    insert.bindValue(i, textAt(record + offsets[i], fields[i].length));
                if (!insert.exec())
                    qFatal("bare INSERT: %s", qPrintable(insert.lastError().text()));
            });
        db.exec(QStringLiteral("COMMIT"));
        if (rows != a.rows)
            state.SkipWithError("the bare reader did not find every row");
    }
    rowsOfBare = importedRows();
}

BENCHMARK(BM_ImportColonne)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BareBlockReadAndInserts)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Colonne rows: %d (DESK_BENCH_IMPORT_ROWS sets another size)\n", rowsToImport());
    desk::bench::RatioReporter reporter(desk::bench::RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (rowsOfImport && rowsOfBare && !(*rowsOfImport == *rowsOfBare))
        qFatal("the import left %lld rows (digest %s), the bare side %lld (digest %s)",
               rowsOfImport->count, rowsOfImport->digest.toHex().constData(), rowsOfBare->count,
               rowsOfBare->digest.toHex().constData());
    reporter.printRatio("import / bare sequential block read and inserts (aim: 1.2 or less)",
                        "BM_ImportColonne/iterations:1", "BM_BareBlockReadAndInserts/iterations:1");
    benchmark::Shutdown();
    archive().aliases.reset(); // the connections go before the application object
    return 0;
}
