#include "ReaderRecord.h"

namespace desk::settlement {

namespace {

// One byte per character, whatever the byte: Latin-1 never merges or rejects bytes.
QString field(const QByteArray &record, qsizetype position, qsizetype length)
{
    return QString::fromLatin1(record.mid(position - 1, length));
}

} // namespace

ReaderFields parseReaderRecord(const QByteArray &record)
{
    const QByteArray aligned = record.size() >= 2 && record.at(1) == 'A' ? record.mid(1) : record;
    return {field(aligned, 2, 10), field(aligned, 14, 4), field(aligned, 18, 5)};
}

QList<QByteArray> ReaderAssembler::append(const QByteArray &bytes)
{
    QList<QByteArray> records;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == 'E') {
            if (!m_receiveBuffer.isEmpty())
                records.append(m_receiveBuffer);
            m_receiveBuffer.clear();
            m_dropping = false;
            continue;
        }
        if (m_dropping)
            continue;
        if (m_receiveBuffer.size() == MaxRecordLength) {
            m_receiveBuffer.clear();
            m_dropping = true;
            ++m_dropped;
            continue;
        }
        m_receiveBuffer.append(c);
    }
    return records;
}

} // namespace desk::settlement
