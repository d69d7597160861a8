#include "ParadoxWriter.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>

namespace desk::test {

namespace {

constexpr qint64 JulianDayOfDayZero = 1721425;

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
    m_record.resize(recordSize);
}

ParadoxWriter::~ParadoxWriter()
{
    close();
}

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
    m_record.fill('\0');
    char *data = m_record.data();
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields[i];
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
                PX_put_data_double(m_doc, data, f.length, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(m_doc, data, f.length, v.toBool() ? 1 : 0);
                break;
            case pxfDate:
                PX_put_data_long(m_doc, data, f.length,
                                 int(v.toDate().toJulianDay() - JulianDayOfDayZero));
                break;
            case pxfTime:
                PX_put_data_long(m_doc, data, f.length, v.toTime().msecsSinceStartOfDay());
                break;
            case pxfTimestamp: {
                const QDateTime t = v.toDateTime();
                PX_put_data_double(m_doc, data, f.length,
                                   double(t.date().toJulianDay() - JulianDayOfDayZero) *
                                           86400000.0 +
                                       t.time().msecsSinceStartOfDay());
                break;
            }
            default:
                throw std::runtime_error("field type not written by the test writer");
            }
        }
        data += f.length;
    }
    if (PX_put_record(m_doc, m_record.data()) < 0)
        throw std::runtime_error("PX_put_record failed");
}

} // namespace desk::test
