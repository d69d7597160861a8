#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct px_doc;

namespace desk::test {

// Writes a legacy Paradox table with pxlib's own writer, for the import tests and benchmark.
class ParadoxWriter
{
public:
    struct Field
    {
        QByteArray name;
        int type;   // pxlib's pxf... code
        int length; // bytes; the size for alpha fields
    };

    // codePage is recorded in the header; alpha values given as QByteArray are written as they
    // are, so the test states the code page's own bytes. Data blocks are blockKb kilobytes, as
    // the table's creator chose (2 to 32).
    ParadoxWriter(const QString &path, const QList<Field> &fields, int codePage, int blockKb = 2);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter &) = delete;
    ParadoxWriter &operator=(const ParadoxWriter &) = delete;

    // One value per field: a null QVariant for an empty field; QByteArray or plain ASCII QString
    // for alpha, int, double, QDate, QTime, QDateTime (timestamp), bool. A date may also be given
    // as a count of days and a timestamp as a double of milliseconds, both from the start of
    // year 1, for values no QDate or QDateTime holds.
    void addRow(const QVariantList &values);
    void close();

    // Damage done to a closed file, as a disk or a crash leaves it: the record count of the
    // header, and the "next block" pointer at the head of a data block (blocks from 1).
    static void setHeaderRecordCount(const QString &path, quint32 count);
    static void setNextBlock(const QString &path, int block, quint16 next);

private:
    px_doc *m_doc = nullptr;
    QList<Field> m_fields;
    QByteArray m_record;
};

} // namespace desk::test
