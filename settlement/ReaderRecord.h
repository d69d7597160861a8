#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace desk::settlement {

// What the cheque reader's record identifies: cheque number (10 characters), ABI (4) and CAB (5),
// as text exactly as received; a short record gives shorter (possibly empty) fields.
struct ReaderFields
{
    QString chequeNumber;
    QString abi;
    QString cab;

    bool operator==(const ReaderFields &) const = default;
};

// Takes the fields out of one record (without its end mark). When the second character is "A"
// the record is first moved one place to the left. Any bytes at all are accepted.
ReaderFields parseReaderRecord(const QByteArray &record);

// Turns the bytes received from the reader into records. CR and LF are dropped wherever they
// arrive, "E" ends a record, and what follows the last "E" stays in m_receiveBuffer for the next
// reading. An "E" right after another one ends no record: an empty record carries no cheque.
// A line that never sends "E" (noise, a device of another kind) must not fill the memory: a
// record longer than MaxRecordLength is dropped whole, up to its "E" or to the next reading.
class ReaderAssembler
{
public:
    // A few times the longest record a reader sends (the fields end at the 23rd character).
    static constexpr qsizetype MaxRecordLength = 128;

    // The records completed by these bytes, in the order received.
    QList<QByteArray> append(const QByteArray &bytes);
    // A new reading: what arrives now begins a record, even while a dropped one had no end yet.
    void restart() { m_dropping = false; }

    const QByteArray &receiveBuffer() const { return m_receiveBuffer; }
    // Records dropped as too long so far.
    int droppedRecords() const { return m_dropped; }

private:
    QByteArray m_receiveBuffer;
    bool m_dropping = false;
    int m_dropped = 0;
};

} // namespace desk::settlement
