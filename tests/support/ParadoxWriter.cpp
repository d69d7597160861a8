/*
 * Creates a Paradox table through pxlib, packs each row into one fixed-size record buffer and
 * appends it. The constructor fixes the field layout, addRow follows it field by field, and close
 * ends the writing. The static functions work on the file's bytes instead, without pxlib, and
 * expect a table that is already closed. Failures surface as std::runtime_error.
 */
#include "ParadoxWriter.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <stdexcept>

extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace desk::test {

namespace {

// Day counts start so that 1 January of year 1, Julian day 1721426, is stored as 1.
constexpr qint64 JulianDayOfDayZero = 1721425;

void overwrite(QFile &file, qint64 at, const QByteArray &bytes)
{
    if (!file.seek(at) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot damage the Paradox file");
}

// Paradox keeps a double big-endian with its sign bit flipped, and every bit of a negative one
// flipped. pxlib's writer decides by value >= 0, which NaN fails: a NaN would come out as a tiny
// number. The sign bit decides here, as for the files Paradox itself wrote.
void putDouble(char *data, double value)
{
    qToBigEndian(value, data);
    // Positive example: 1.0 is 3F F0 00... big-endian and becomes BF F0 00...; -1.0 is BF F0 00...
    // and becomes 40 0F FF... through the loop below. Negative zero has its sign bit set, so it
    // takes the loop too.
    if (!std::signbit(value)) {
        data[0] = char(data[0] | 0x80);
        return;
    }
    for (int i = 0; i < 8; ++i)
        data[i] = char(~data[i]);
}

// Lowest byte first: 300 in 2 bytes gives 2C 01. Bits beyond the given size are dropped.
QByteArray littleEndian(quint32 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

} // namespace

ParadoxWriter::ParadoxWriter(const QString &path, const QList<Field> &fields, int codePage,
                             int blockKb)
    : m_fields(fields)
{
    m_doc = PX_new();
    // pxlib takes the field list over and frees it with the table.
    auto *defs = static_cast<pxfield_t *>(std::calloc(size_t(fields.size()), sizeof(pxfield_t)));
    int recordSize = 0;
    for (int i = 0; i < fields.size(); ++i) {
        // The name is a C allocation of its own, since it goes to pxlib along with the list and
        // must not point into the caller's QByteArray.
        defs[i].px_fname = strdup(fields[i].name.constData());
        defs[i].px_ftype = char(fields[i].type);
        defs[i].px_flen = fields[i].length;
        recordSize += fields[i].length;
    }
    if (PX_create_file(m_doc, defs, int(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("PX_create_file failed");
    PX_set_value(m_doc, "codepage", float(codePage));
    // pxlib has no setting for the block size; the header is written again with the first record.
    m_doc->px_head->px_maxtablesize = blockKb;
    // Sized once as the sum of the field lengths, such as 14 for an alpha of 10 and a long of 4;
    // addRow reuses it for each record.
    m_record.resize(recordSize);
}

ParadoxWriter::~ParadoxWriter()
{
    close();
}

// The null pointer left behind makes a second call do nothing, so the destructor may follow an
// explicit close. No row can be added afterwards.
void ParadoxWriter::close()
{
    if (!m_doc)
        return;
    PX_close(m_doc);
    PX_delete(m_doc);
    m_doc = nullptr;
}

void ParadoxWriter::addRow(const QVariantList &values)
{
    // An all-zero field is Paradox's empty value, so null values are simply skipped below. Without
    // the fill they would show the previous row's bytes.
    m_record.fill('\0');
    char *data = m_record.data();
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields[i];
        // Past the end of the list value() gives an invalid QVariant, which counts as null: a
        // short row leaves its last fields empty.
        const QVariant v = values.value(i);
        if (!v.isNull()) {
            switch (f.type) {
            case pxfAlpha: {
                QByteArray bytes =
                    v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
                PX_put_data_alpha(m_doc, data, f.length, bytes.data());
                break;
            }
            case pxfShort:
                PX_put_data_short(m_doc, data, f.length, short(v.toInt()));
                break;
            case pxfLong:
            case pxfAutoInc:
                PX_put_data_long(m_doc, data, f.length, v.toInt());
                break;
            case pxfNumber:
            case pxfCurrency:
                putDouble(data, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(m_doc, data, f.length, v.toBool() ? 1 : 0);
                break;
            case pxfDate:
                PX_put_data_long(m_doc, data, f.length,
                                 v.typeId() == QMetaType::QDate
                                     ? int(v.toDate().toJulianDay() - JulianDayOfDayZero)
                                     : v.toInt());
                break;
            case pxfTime:
                PX_put_data_long(m_doc, data, f.length, v.toTime().msecsSinceStartOfDay());
                break;
            case pxfTimestamp: {
                const QDateTime t = v.toDateTime();
                // Milliseconds from day zero, using the date and time as the QDateTime states
                // them, without time zone conversion: noon on 1 January of year 1 is 1 * 86400000
                // + 43200000 = 129600000.
                const double msecs =
                    v.typeId() == QMetaType::QDateTime
                        ? double(t.date().toJulianDay() - JulianDayOfDayZero) * 86400000.0 +
                              t.time().msecsSinceStartOfDay()
                        : v.toDouble();
                putDouble(data, msecs);
                break;
            }
            default:
                throw std::runtime_error("field type not written by the test writer");
            }
        }
        // Moves on for null fields too, so that the following ones keep their offsets.
        data += f.length;
    }
    if (PX_put_record(m_doc, m_record.data()) < 0)
        throw std::runtime_error("PX_put_record failed");
}

void ParadoxWriter::setHeaderRecordCount(const QString &path, quint32 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the Paradox file");
    overwrite(file, 0x06, littleEndian(count, 4));
}

void ParadoxWriter::setNextBlock(const QString &path, int block, quint16 next)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the Paradox file");
    const QByteArray head = file.read(0x06);
    const qint64 headerSize = uchar(head[2]) | uchar(head[3]) << 8;
    const qint64 blockSize = qint64(uchar(head[5])) * 1024;
    // Blocks follow the header back to back, and the next pointer is the first two bytes of each.
    // With a 2048-byte header and 2 KB blocks, block 3 starts at 2048 + 2 * 2048 = 6144.
    overwrite(file, headerSize + (block - 1) * blockSize, littleEndian(next, 2));
}

} // namespace desk::test
