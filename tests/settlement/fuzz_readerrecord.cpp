// The reader's record parser and assembler on arbitrary bytes, built with AddressSanitizer and
// UndefinedBehaviorSanitizer. With clang it is a libFuzzer target; built with DESK_FUZZ_LOOP it
// carries its own driver: a seeded loop of mutations of the seed files, for a bounded time.
//
// An input is one byte that chooses how the line splits the rest, then the bytes of the line.

#include "settlement/ReaderRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using desk::settlement::parseReaderRecord;
using desk::settlement::ReaderAssembler;
using desk::settlement::ReaderFields;

namespace {

const uint8_t *currentInput = nullptr;
size_t currentSize = 0;

// A broken rule is a finding like a sanitizer's: the input is shown and the run stops.
void require(bool holds, const char *rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_readerrecord: %s broken by input (%zu bytes):", rule, currentSize);
    for (size_t i = 0; i < currentSize; ++i)
        std::fprintf(stderr, " %02x", currentInput[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

bool fieldsFit(const ReaderFields &fields)
{
    return fields.chequeNumber.size() <= 10 && fields.abi.size() <= 4 && fields.cab.size() <= 5;
}

bool withoutMarks(const QByteArray &bytes)
{
    return !bytes.contains('E') && !bytes.contains('\r') && !bytes.contains('\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    currentInput = data;
    currentSize = size;
    if (size == 0)
        return 0;
    const unsigned split = data[0];
    const QByteArray line(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const ReaderFields fields = parseReaderRecord(line);
    require(fieldsFit(fields), "field widths");
    if (line.size() >= 23)
        require(fields.chequeNumber.size() == 10 && fields.abi.size() == 4 &&
                    fields.cab.size() == 5,
                "full fields of a full record");

    ReaderAssembler whole;
    const QList<QByteArray> records = whole.append(line);

    // The same bytes in deliveries of the chosen sizes, empty ones included.
    ReaderAssembler pieces;
    QList<QByteArray> piecewise;
    unsigned step = split;
    for (qsizetype at = 0; at < line.size();) {
        step = step * 1103515245u + 12345u;
        const qsizetype length = qsizetype((step >> 16) % 67);
        piecewise += pieces.append(line.mid(at, length));
        at += length;
    }
    require(piecewise == records, "same records however the line splits");
    require(pieces.receiveBuffer() == whole.receiveBuffer(), "same waiting characters");
    require(pieces.droppedRecords() == whole.droppedRecords(), "same dropped records");
    require(whole.receiveBuffer().size() <= ReaderAssembler::MaxRecordLength, "bounded buffer");
    require(withoutMarks(whole.receiveBuffer()), "no marks waiting");

    QByteArray kept;
    for (const QByteArray &record : records) {
        require(!record.isEmpty() && record.size() <= ReaderAssembler::MaxRecordLength,
                "record length");
        require(withoutMarks(record), "no marks in a record");
        require(fieldsFit(parseReaderRecord(record)), "field widths of a record");
        kept += record;
    }
    if (whole.droppedRecords() == 0) {
        QByteArray received = line;
        received.replace('E', "").replace('\r', "").replace('\n', "");
        require(kept + whole.receiveBuffer() == received, "nothing lost, nothing added");
    }
    return 0;
}

#ifdef DESK_FUZZ_LOOP

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <sanitizer/common_interface_defs.h>

#include <utility>

namespace {

// A sanitizer stops the run from inside the target: the input it stopped on is kept for replay.
void keepCurrentInput()
{
    QFile crash(QStringLiteral("crash-readerrecord.bin"));
    if (crash.open(QIODevice::WriteOnly))
        crash.write(reinterpret_cast<const char *>(currentInput), qint64(currentSize));
    std::fprintf(stderr, "fuzz_readerrecord: input kept in crash-readerrecord.bin\n");
}

QByteArray mutate(QByteArray bytes, QRandomGenerator &random)
{
    static const QByteArray meaningful("EA\r\n0");
    const int changes = 1 + random.bounded(6);
    for (int i = 0; i < changes; ++i) {
        const int at = bytes.isEmpty() ? 0 : random.bounded(int(bytes.size()));
        const char byte =
            random.bounded(2) == 0 ? meaningful.at(random.bounded(5)) : char(random.bounded(256));
        switch (random.bounded(6)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at] = byte;
            break;
        case 1:
            bytes.insert(at, byte);
            break;
        case 2:
            bytes.remove(at, random.bounded(8));
            break;
        case 3: // a repeated piece: records, or a line that never ends one
            bytes.insert(at,
                         bytes.mid(at, 1 + random.bounded(32)).repeated(1 + random.bounded(40)));
            break;
        case 4:
            bytes.insert(at, QByteArray(1 + random.bounded(300), byte));
            break;
        default:
            bytes.remove(at, bytes.size()); // cut short
            break;
        }
    }
    return bytes.left(1 << 16);
}

} // namespace

// Usage: fuzz_readerrecord [seed folder or file...]; DESK_FUZZ_SECONDS (default 5) and
// DESK_FUZZ_SEED (default 1) set the length and the sequence of a run.
int main(int argc, char **argv)
{
    QList<QByteArray> pool;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QStringList files = QFileInfo(path).isDir()
                                      ? QStringList(QDir(path).entryList(QDir::Files))
                                      : QStringList{QString()};
        for (const QString &name : files) {
            QFile file(name.isEmpty() ? path : QDir(path).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                pool.append(file.readAll());
        }
    }
    if (pool.isEmpty())
        pool.append(QByteArray("\x01"
                               "10123456789XY123412345E"));

    const QByteArray secondsSetting = qgetenv("DESK_FUZZ_SECONDS");
    const QByteArray seedSetting = qgetenv("DESK_FUZZ_SEED");
    const int seconds = secondsSetting.isEmpty() ? 5 : secondsSetting.toInt();
    const quint32 seed = seedSetting.isEmpty() ? 1 : seedSetting.toUInt();
    __sanitizer_set_death_callback(keepCurrentInput);

    QRandomGenerator random(seed);
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    qint64 inputs = 0;
    for (const QByteArray &seedInput : std::as_const(pool)) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(seedInput.constData()),
                               size_t(seedInput.size()));
        ++inputs;
    }
    // Without coverage feedback, mutations of mutations reach the long and odd lines; the pool
    // stays small so that the seeds keep coming back.
    const qsizetype seeds = pool.size();
    while (!deadline.hasExpired()) {
        const QByteArray input = mutate(pool.at(random.bounded(int(pool.size()))), random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                               size_t(input.size()));
        ++inputs;
        if (pool.size() < seeds + 256)
            pool.append(input);
        else
            pool[seeds + random.bounded(256)] = input;
    }
    std::printf("fuzz_readerrecord: %lld inputs in %d s (seed %u), no rule broken\n",
                static_cast<long long>(inputs), seconds, seed);
    return 0;
}

#endif
