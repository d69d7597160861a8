/*
 * Reads one Paradox table record by record and turns its fields into Qt values, stopping with an
 * ImportError at the first thing that does not add up. The constructor walks the block chain by
 * itself, lets pxlib open the file, then takes columns, record size and code page from pxlib's
 * header. After that next() moves to a record, loading a data block when the current one is used
 * up, and value() cuts the field out of that block, so next() must have returned true before
 * value() is called. pxlib locates the blocks and decodes numbers; the record bytes come through
 * the reader's own QFile.
 */
#include "ParadoxReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace desk::admin {

namespace {

// Paradox keeps days from 1 January of year 1; day 1 is Julian day 1721426.
constexpr qint64 JulianDayOfDayZero = 1721425;
constexpr double MsecsPerDay = 86400000.0;
// The books keep dates as ISO text with four-digit years: years 1 to 9999, day 1 being the first
// day of year 1 and this one the last day of year 9999.
constexpr double LastDay = 3652059;

// The date of a Paradox day count; an invalid date outside years 1 to 9999 (and for NaN).
QDate dateOfDay(double day)
{
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit qint64 is undefined. The test is negated because comparisons with NaN are false. Day
    // 719163 passes and gives Julian day 719163 + 1721425 = 2440588, which is 1 January 1970.
    if (!(day >= 1 && day <= LastDay))
        return {};
    return QDate::fromJulianDay(qint64(day) + JulianDayOfDayZero);
}

// The result is unsigned, so the bytes FF FF give 65535 and not -1. Bounds are not checked here:
// the caller makes sure that two bytes exist at that position.
int littleEndian16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QString damaged(const QString &why)
{
    return QStringLiteral("file danneggiato: ") + why;
}

// pxlib calls this with the address of m_pxMessage as data, as given to PX_new3. Warnings are
// dropped and a later error replaces an earlier one, so fail() appends the latest. The address has
// to stay valid as long as the document, which is one reason the reader cannot be copied.
void keepMessage(pxdoc_t *, int type, const char *message, void *data)
{
    if (type != PX_Warning && data)
        *static_cast<QString *>(data) = QString::fromLocal8Bit(message).trimmed();
}

// Every field is empty when all its bytes are zero. pxlib's own test for an empty long reads
// eight bytes of a four-byte copy on 64-bit systems and takes an empty field for -2147483648.
bool isEmptyField(const char *data, int length)
{
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// The single-byte code page as one character per byte, through glibc's iconv.
bool loadCodePage(int codePage, std::array<QChar, 256> &chars)
{
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return false;
    // Entry 0 is left as a null QChar: text() stops at the first zero byte and so never looks it
    // up.
    for (int b = 1; b < 256; ++b) {
        char in = char(b);
        char out[8];
        char *inPtr = &in, *outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Puts the converter back in its initial state, so that a byte refused in the previous
        // round cannot affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A byte the code page does not define is no failure of the whole page: its entry stays
        // null, and text() complains only if a record really contains it.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            continue;
        const QString c = QString::fromUtf8(out, int(sizeof out - outLeft));
        if (c.size() == 1)
            chars[b] = c[0];
    }
    iconv_close(cd);
    return true;
}

} // namespace

ParadoxReader::ParadoxReader(const QString &path)
    : m_fileName(QFileInfo(path).fileName()), m_file(path)
{
    checkStructure();
    m_doc = PX_new3(keepMessage, nullptr, nullptr, nullptr, &m_pxMessage);
    if (!m_doc)
        fail(QStringLiteral("memoria insufficiente per leggere il file"));
    // The destructor does not run for an object whose constructor throws, so from here on each
    // failing path has to free the document itself before the exception leaves.
    if (PX_open_file(m_doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(m_doc);
        m_doc = nullptr;
        fail(QStringLiteral("intestazione illeggibile: non è una tabella Paradox o è danneggiata"));
    }
    try {
        readHeader();
    } catch (...) {
        PX_delete(m_doc);
        throw;
    }
}

// pxlib walks the chain of data blocks when it opens a file and trusts every pointer: on a file
// cut short, or on a chain that turns back on itself, it reads for ever; on a header whose record
// count disagrees with its blocks it only complains on stderr and reads what it finds. The chain
// is walked here first, and a file that is not one proper walk from the first block to the end,
// holding the records its header announces, is refused before pxlib reads it.
void ParadoxReader::checkStructure()
{
    QFile file(m_file.fileName());
    // A file that cannot be opened gives an empty array, so it takes the same way out as one
    // shorter than the 16 bytes needed below.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(0x10) : QByteArray();
    if (head.size() < 0x10)
        fail(QStringLiteral("intestazione illeggibile: non è una tabella Paradox o è danneggiata"));
    // The sizes are widened to 64 bits because the products below can exceed an int: 65535 blocks
    // of 255 KiB are 17112499200 bytes.
    const qint64 recordSize = littleEndian16(head, 0x00);
    const qint64 headerSize = littleEndian16(head, 0x02);
    const qint64 blockSize = qint64(uchar(head[0x05])) * 1024;
    const qint64 announcedRows = qFromLittleEndian<quint32>(head.constData() + 0x06);
    const int fileBlocks = littleEndian16(head, 0x0C);
    if (headerSize == 0 || recordSize == 0 || blockSize == 0 || file.size() < headerSize)
        fail(QStringLiteral("intestazione illeggibile: non è una tabella Paradox o è danneggiata"));
    // Only a shortage is refused; bytes after the last announced block are tolerated.
    if (file.size() < headerSize + fileBlocks * blockSize)
        fail(QStringLiteral("il file è più corto di quanto annuncia la sua intestazione: è "
                            "troncato"));

    // A block's head: the next block, the previous one, the offset of its last record.
    constexpr int BlockHeadSize = 6;
    // Block numbers start at 1 and 0 ends the chain, hence the extra element that lets a block
    // number be the index. As no block may be visited twice, the walk ends after at most
    // fileBlocks steps.
    std::vector<bool> visited(size_t(fileBlocks) + 1, false);
    qint64 rows = 0;
    int previous = 0;
    for (int block = littleEndian16(head, 0x0E); block != 0;) {
        // This test has to come before visited is indexed. While previous is still 0 the bad
        // number came from the header, otherwise from the block read last, and the message names
        // the one at fault.
        if (block > fileBlocks)
            fail(damaged(previous == 0
                             ? QStringLiteral("l'intestazione indica come primo il blocco di dati "
                                              "%1, ma il file ne ha %2")
                                   .arg(block)
                                   .arg(fileBlocks)
                             : QStringLiteral("il blocco di dati %1 rimanda al blocco %2, ma il "
                                              "file ne ha %3")
                                   .arg(previous)
                                   .arg(block)
                                   .arg(fileBlocks)));
        if (visited[size_t(block)])
            fail(damaged(QStringLiteral("la catena dei blocchi di dati torna dal blocco %1 al "
                                        "blocco %2, già letto")
                             .arg(previous)
                             .arg(block)));
        visited[size_t(block)] = true;
        QByteArray blockHead;
        // Block 1 starts right after the header. With a header of 2048 bytes and blocks of 4096,
        // block 3 is at 2048 + 2 * 4096 = 10240.
        if (file.seek(headerSize + (block - 1) * blockSize))
            blockHead = file.read(BlockHeadSize);
        if (blockHead.size() < BlockHeadSize)
            fail(QStringLiteral("il file non si lascia leggere"));
        // The offset is signed: an empty block has minus one record's length.
        const qint64 lastRecordAt = qFromLittleEndian<qint16>(blockHead.constData() + 4);
        // With records of 100 bytes in a 2048-byte block, 2042 bytes are left for records: an
        // offset of 1900 passes, 2000 would end at 2100 and is refused, -100 is an empty block,
        // and -50 fails the remainder test.
        if (lastRecordAt < -recordSize || lastRecordAt % recordSize != 0 ||
            lastRecordAt + recordSize > blockSize - BlockHeadSize)
            fail(damaged(QStringLiteral("il blocco di dati %1 dichiara un numero di record "
                                        "impossibile")
                             .arg(block)));
        // The offset points at the last record, so one is added: 300 with records of 100 bytes
        // means 4 rows, and -100 means none.
        rows += lastRecordAt / recordSize + 1;
        previous = block;
        block = littleEndian16(blockHead, 0);
    }
    if (rows != announcedRows)
        fail(damaged(QStringLiteral("l'intestazione annuncia %1 righe, i blocchi di dati ne "
                                    "contengono %2")
                         .arg(announcedRows)
                         .arg(rows)));
}

// Runs once, after pxlib has accepted the file. It fills the fields that next() and value()
// compute with, and opens m_file, which stays open for loadBlock().
void ParadoxReader::readHeader()
{
    const pxhead_t *head = m_doc->px_head;
    m_rowCount = head->px_numrecords;
    m_recordSize = head->px_recordsize;
    m_codePage = head->px_doscodepage;
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t &f = head->px_fields[i];
        m_columns.append({QString::fromLatin1(f.px_fname), int(f.px_ftype), f.px_flen, offset});
        // The header gives only lengths, so a column's offset is the sum of those before it:
        // lengths 4, 10 and 8 give offsets 0, 4 and 14, and the sum 22 must equal the record size.
        // Otherwise value() would cut fields at the wrong places.
        offset += f.px_flen;
    }
    if (offset != m_recordSize)
        fail(QStringLiteral("intestazione danneggiata: i campi non corrispondono alla lunghezza "
                            "del record"));
    // Files that do not state their code page come from Italian Windows installations.
    if (!loadCodePage(m_codePage > 0 ? m_codePage : 1252, m_chars))
        fail(QStringLiteral("code page %1 non gestita").arg(m_codePage));
    if (!m_file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("il file non si lascia leggere"));
}

// The document is freed in the body, while m_pxMessage, whose address pxlib holds, still exists;
// members are destroyed only afterwards.
ParadoxReader::~ParadoxReader()
{
    if (m_doc)
        PX_delete(m_doc);
}

// The row is left out while m_row is 0, that is, before the first next(), so errors from the
// constructor name only the file.
QString ParadoxReader::place(const QString &field, bool withRow) const
{
    QString where = QStringLiteral("File %1").arg(m_fileName);
    if (withRow && m_row > 0)
        where += QStringLiteral(", riga %1").arg(m_row);
    if (!field.isEmpty())
        where += QStringLiteral(", campo %1").arg(field);
    return where;
}

// Names the file and the row but no field; code that knows the field throws ImportError itself
// with place(column.name).
void ParadoxReader::fail(const QString &what) const
{
    QString message = place() + QStringLiteral(": ") + what;
    if (!m_pxMessage.isEmpty())
        message += QStringLiteral(" (%1)").arg(m_pxMessage);
    throw ImportError(message);
}

// At the start m_blockFirst and m_blockRows are 0, so row 1 loads the first block. If that holds
// 20 rows, rows 2 to 20 come from memory and row 21 loads again. The row is advanced before
// loading, so an error names the row being sought. After the end, further calls keep returning
// false.
bool ParadoxReader::next()
{
    if (m_row >= m_rowCount)
        return false;
    ++m_row;
    if (m_row >= m_blockFirst + m_blockRows)
        loadBlock();
    return true;
}

void ParadoxReader::loadBlock()
{
    QByteArray first(m_recordSize, '\0');
    int deleted = 0;
    pxdatablockinfo_t info{};
    // pxlib counts records from 0, rows here from 1. The record itself is discarded: the call is
    // made for info, which tells where the record lies and how many its block holds.
    if (!PX_get_record2(m_doc, m_row - 1, first.data(), &deleted, &info))
        fail(QStringLiteral("record illeggibile: il file è danneggiato o troncato"));
    // Takes the rest of the block from this record on, but never more rows than the table has
    // left. Zero or less would leave the current row outside the buffer.
    const int rows = std::min(info.numrecords - info.recno, m_rowCount - (m_row - 1));
    if (rows <= 0)
        fail(QStringLiteral("blocco di dati non valido"));
    if (!m_file.seek(info.recordpos))
        fail(QStringLiteral("il file non si lascia leggere"));
    m_block = m_file.read(qint64(rows) * m_recordSize);
    if (m_block.size() != qint64(rows) * m_recordSize)
        fail(QStringLiteral("il file finisce prima dei %1 record annunciati: è troncato")
                 .arg(m_rowCount));
    m_blockFirst = m_row;
    m_blockRows = rows;
}

QString ParadoxReader::text(const Column &column, const char *data) const
{
    // A text that fills its field has no closing zero byte, so the search is limited to the
    // field's length.
    const int length = int(strnlen(data, size_t(column.length)));
    QString s(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        const QChar c = m_chars[uchar(data[i])];
        if (c.isNull())
            throw ImportError(place(column.name) +
                              QStringLiteral(": il carattere 0x%1 non esiste nella code page %2")
                                  .arg(uchar(data[i]), 2, 16, QLatin1Char('0'))
                                  .arg(m_codePage));
        s[i] = c;
    }
    return s;
}

QVariant ParadoxReader::value(int index) const
{
    const Column &column = m_columns[index];
    // Row 23 in a block that starts at row 21, with records of 100 bytes and a column at offset
    // 12, is at 2 * 100 + 12 = 212.
    char *data = const_cast<char *>(m_block.constData()) +
                 qsizetype(m_row - m_blockFirst) * m_recordSize + column.offset;
    // Text is handled before the test for empty fields because its end is the first zero byte: a
    // field starting with one is empty whatever follows it.
    if (column.type == pxfAlpha) {
        const QString s = text(column, data);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    // Paradox stores numbers with the sign bit inverted, so a real 0 begins with the byte 0x80 and
    // is not mistaken for an empty field; the same holds for midnight in a time field. An empty
    // field of an unsupported type also returns here and raises no error.
    if (isEmptyField(data, column.length))
        return {};
    switch (column.type) {
    case pxfShort: {
        short v = 0;
        PX_get_data_short(m_doc, data, column.length, &v);
        return int(v);
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        PX_get_data_long(m_doc, data, column.length, &v);
        return int(v);
    }
    case pxfNumber:
    case pxfCurrency: {
        double v = 0;
        PX_get_data_double(m_doc, data, column.length, &v);
        return v;
    }
    case pxfLogical: {
        char v = 0;
        PX_get_data_byte(m_doc, data, column.length, &v);
        return v != 0;
    }
    case pxfDate: {
        long days = 0;
        PX_get_data_long(m_doc, data, column.length, &days);
        const QDate date = dateOfDay(double(days));
        if (!date.isValid())
            throw ImportError(place(column.name) +
                              QStringLiteral(": data fuori dagli anni 1-9999 (giorno %1 del "
                                             "calendario Paradox)")
                                  .arg(days));
        return date;
    }
    case pxfTime: {
        long msecs = 0;
        PX_get_data_long(m_doc, data, column.length, &msecs);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs));
        if (!time.isValid())
            throw ImportError(place(column.name) + QStringLiteral(": ora non valida"));
        return time;
    }
    case pxfTimestamp: {
        double msecs = 0;
        PX_get_data_double(m_doc, data, column.length, &msecs);
        // Splits milliseconds into whole days and the rest: 62135704800000 gives day 719163 and
        // 21600000 ms, that is, 1 January 1970 at 06:00.
        const double days = std::floor(msecs / MsecsPerDay);
        const QDate date = dateOfDay(days);
        // The time is computed only for a valid date, as the conversion to int is undefined for
        // NaN or a remainder too large for it.
        const QTime time = date.isValid()
                               ? QTime::fromMSecsSinceStartOfDay(int(msecs - days * MsecsPerDay))
                               : QTime();
        if (!time.isValid())
            throw ImportError(place(column.name) +
                              QStringLiteral(": data e ora non valide o fuori dagli anni 1-9999"));
        // UTC keeps the stored clock time as it is; as local time, an hour skipped by daylight
        // saving would not exist.
        return QDateTime(date, time, Qt::UTC);
    }
    default:
        throw ImportError(place(column.name) +
                          QStringLiteral(": campo di tipo %1, che non si può importare")
                              .arg(typeName(column.type)));
    }
}

// Codes not listed, even ones unknown to pxlib, are called binary, so a message can be built for
// any type.
QString ParadoxReader::typeName(int type)
{
    switch (type) {
    case pxfAlpha:
        return QStringLiteral("alfanumerico");
    case pxfDate:
        return QStringLiteral("data");
    case pxfShort:
        return QStringLiteral("intero breve");
    case pxfLong:
        return QStringLiteral("intero lungo");
    case pxfCurrency:
        return QStringLiteral("valuta");
    case pxfNumber:
        return QStringLiteral("numerico");
    case pxfLogical:
        return QStringLiteral("logico");
    case pxfTime:
        return QStringLiteral("ora");
    case pxfTimestamp:
        return QStringLiteral("data e ora");
    case pxfAutoInc:
        return QStringLiteral("autoincremento");
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return QStringLiteral("memo");
    case pxfBCD:
        return QStringLiteral("BCD");
    default:
        return QStringLiteral("binario");
    }
}

} // namespace desk::admin
