/*
 * Checks how cheque reader bytes become fields. ReaderAssembler collects deliveries of bytes into
 * records ended by E, and parseReaderRecord cuts one record into cheque number, ABI and CAB.
 * Table-driven tests fix exact results, while two fuzz tests feed random bytes from a constant
 * seed and check properties that hold whatever the input. The assembler keeps unfinished bytes
 * between append calls, so a data row or fuzz round starts with a new assembler. In the
 * assembler's fuzz test the finished records also go through the parser.
 */
#include "ReaderFieldsText.h"

#include <QRandomGenerator>

using desk::settlement::parseReaderRecord;
using desk::settlement::ReaderAssembler;
using desk::settlement::ReaderFields;

namespace {

// Random bytes, rich in the characters the reader's format gives a meaning to.
QByteArray randomBytes(QRandomGenerator &random)
{
    // E ends a record, CR and LF are taken out wherever they stand, and A in second place shifts
    // the fields. About half of the bytes come from this list.
    static const QByteArray special("EA\r\n0");
    // The upper bound of bounded() is excluded: one string in eight has up to 999 bytes, the
    // others at most 39. The long ones can pass the assembler's length bound.
    const int length = random.bounded(8) == 0 ? random.bounded(1000) : random.bounded(40);
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(random.bounded(2) == 0 ? special.at(random.bounded(special.size()))
                                            : char(random.bounded(256)));
    return bytes;
}

// Gives what the assembler should keep of some bytes. An A stays, since it means something to the
// parser but not to the assembler. The parameter is a copy, so the caller's bytes are untouched.
QByteArray withoutMarks(QByteArray bytes)
{
    return bytes.replace('\r', "").replace('\n', "").replace('E', "");
}

// A constant seed makes a run repeat the same bytes, so a failing round can be had again.
constexpr quint32 FuzzSeed = 20240517;

} // namespace

class TestReaderRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesFields_data();
    void parsesFields();
    void assemblesRecords_data();
    void assemblesRecords();
    void parserAcceptsAnyBytes();
    void assemblerAcceptsAnyBytes();
};

// A plain record is one leading character, 10 for the cheque number, 2 unused, 4 for the ABI and 5
// for the CAB, 22 in all.
void TestReaderRecord::parsesFields_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<ReaderFields>("fields");

    const ReaderFields full{"0123456789", "1234", "12345"};
    QTest::newRow("full record") << QByteArray("10123456789XY123412345") << full;
    QTest::newRow("characters after the CAB") << QByteArray("10123456789XY12341234599") << full;
    // An A at index 1 moves the fields one place on: the number then starts at index 2 instead of
    // 1, and the record needs 23 characters.
    QTest::newRow("A as second character") << QByteArray("1A0123456789XY123412345") << full;
    // In first place an A is just the leading character and shifts nothing.
    QTest::newRow("A as first character") << QByteArray("A0123456789XY123412345") << full;
    // A short record gives what it has: after the leading 1 there remains "012" for the number,
    // and nothing for the later fields.
    QTest::newRow("ends inside the cheque number")
        << QByteArray("1012") << ReaderFields{"012", "", ""};
    QTest::newRow("ends inside the ABI")
        << QByteArray("10123456789XY12") << ReaderFields{"0123456789", "12", ""};
    QTest::newRow("ends inside the CAB")
        << QByteArray("10123456789XY123412") << ReaderFields{"0123456789", "1234", "12"};
    QTest::newRow("ends inside the unused pair")
        << QByteArray("10123456789X") << ReaderFields{"0123456789", "", ""};
    // The shift puts the start of the number past the end of the record, which must give empty
    // fields.
    QTest::newRow("two characters ending in A") << QByteArray("1A") << ReaderFields{};
    QTest::newRow("one character") << QByteArray("A") << ReaderFields{};
    QTest::newRow("nothing") << QByteArray() << ReaderFields{};
    // Blanks, letters and punctuation are neither trimmed nor checked; the number here is the ten
    // characters from the blank to the b.
    QTest::newRow("kept as received")
        << QByteArray("# 12/45-7.bXY a bC-D.F") << ReaderFields{" 12/45-7.b", " a b", "C-D.F"};
    // NUL and bytes above 127 are one character each, never read as UTF-8.
    const QByteArray nul(1, '\0');
    // C3 A9 read as UTF-8 would be one character and pull the later fields one place forward. The
    // literals are split after \xFF and \x01 because a hex escape would swallow the digits that
    // follow it.
    QTest::newRow("one character per byte")
        << QByteArray("1\xC3\xA9") + nul + "1234567XY\xFF" + "234\x01" + "2345"
        << ReaderFields{QStringLiteral("\u00C3\u00A9") + QChar(0) + "1234567",
                        QChar(0xFF) + QStringLiteral("234"), QChar(1) + QStringLiteral("2345")};
}

void TestReaderRecord::parsesFields()
{
    QFETCH(QByteArray, record);
    QFETCH(ReaderFields, fields);
    QCOMPARE(parseReaderRecord(record), fields);
}

// A row holds the deliveries in order, the records they give together, the bytes left waiting and
// the number of records dropped.
void TestReaderRecord::assemblesRecords_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QByteArray>("receiveBuffer");
    QTest::addColumn<int>("dropped");

    using Bytes = QList<QByteArray>;
    const qsizetype longest = ReaderAssembler::MaxRecordLength;
    QTest::newRow("one record") << Bytes{"10123E"} << Bytes{"10123"} << QByteArray() << 0;
    QTest::newRow("CR and LF anywhere")
        << Bytes{"\r1\n01\r\n23E\r\n"} << Bytes{"10123"} << QByteArray() << 0;
    // The pieces 101, 2 and 3 join to 10123; the empty delivery in between changes nothing.
    QTest::newRow("split over deliveries")
        << Bytes{"101", "2\r", "", "\n3", "E"} << Bytes{"10123"} << QByteArray() << 0;
    QTest::newRow("two records in one delivery")
        << Bytes{"111E222E"} << Bytes{"111", "222"} << QByteArray() << 0;
    QTest::newRow("characters after the end mark wait")
        << Bytes{"111E2\r\n2"} << Bytes{"111"} << QByteArray("22") << 0;
    QTest::newRow("waiting characters begin the next record")
        << Bytes{"111E22", "33E"} << Bytes{"111", "2233"} << QByteArray() << 0;
    // Five end marks arrive but just one has a character before it, so one record comes out.
    QTest::newRow("empty records are no cheques")
        << Bytes{"E", "\r\nE", "1E", "EE"} << Bytes{"1"} << QByteArray() << 0;
    QTest::newRow("only line ends") << Bytes{"\r\n\n\r"} << Bytes{} << QByteArray() << 0;
    QTest::newRow("nothing received") << Bytes{} << Bytes{} << QByteArray() << 0;
    // The bound is inclusive: this length passes, and one character more, in the next row, is
    // dropped.
    QTest::newRow("longest record taken") << Bytes{QByteArray(longest, '7') + "E"}
                                          << Bytes{QByteArray(longest, '7')} << QByteArray() << 0;
    QTest::newRow("too long, dropped up to its end mark")
        << Bytes{QByteArray(longest + 1, '7') + "E12E"} << Bytes{"12"} << QByteArray() << 1;
    // 200 sevens and the 1 and 2 before the E make 202 characters, so this row counts on
    // MaxRecordLength being below 202.
    QTest::newRow("too long over deliveries")
        << Bytes{QByteArray(100, '7'), QByteArray(100, '7'), "\r\n1", "2E34E5"} << Bytes{"34"}
        << QByteArray("5") << 1;
    // The unfinished record counts as dropped once, not once per delivery, and its bytes are not
    // kept, so the buffer cannot grow without end.
    QTest::newRow("a line that never ends a record keeps nothing")
        << Bytes{QByteArray(1000, '7'), QByteArray(1000, 'A')} << Bytes{} << QByteArray() << 1;
    QTest::newRow("each too long record dropped")
        << Bytes{QByteArray(longest + 1, '7') + "E" + QByteArray(longest + 1, '8') + "E1E"}
        << Bytes{"1"} << QByteArray() << 2;
}

void TestReaderRecord::assemblesRecords()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QByteArray, receiveBuffer);
    QFETCH(int, dropped);

    ReaderAssembler assembler;
    QList<QByteArray> received;
    for (const QByteArray &chunk : chunks)
        received += assembler.append(chunk);
    QCOMPARE(received, records);
    QCOMPARE(assembler.receiveBuffer(), receiveBuffer);
    QCOMPARE(assembler.droppedRecords(), dropped);
}

// No exact result can be expected of random bytes, so the field lengths are checked instead: upper
// limits for any record, full lengths once it is long enough.
void TestReaderRecord::parserAcceptsAnyBytes()
{
    qInfo("seed %u", FuzzSeed);
    QRandomGenerator random(FuzzSeed);
    for (int i = 0; i < 100000; ++i) {
        const QByteArray record = randomBytes(random);
        const ReaderFields fields = parseReaderRecord(record);
        // Shown as hex because a NUL among the raw bytes would cut the failure message short.
        const QByteArray shown = record.toHex();
        QVERIFY2(fields.chequeNumber.size() <= 10, shown);
        QVERIFY2(fields.abi.size() <= 4, shown);
        QVERIFY2(fields.cab.size() <= 5, shown);
        // 23 bytes fill every field, shifted or not.
        if (record.size() >= 23) {
            // 23 is 2 leading characters when shifted, then 10, 2, 4 and 5.
            QVERIFY2(fields.chequeNumber.size() == 10 && fields.abi.size() == 4 &&
                         fields.cab.size() == 5,
                     shown);
        }
    }
}

// Gives the same bytes to one assembler whole and to another in random pieces, and expects equal
// records, waiting bytes and drop counts.
void TestReaderRecord::assemblerAcceptsAnyBytes()
{
    qInfo("seed %u", FuzzSeed);
    QRandomGenerator random(FuzzSeed);
    // Counts the rounds that dropped something; were it zero at the end, the checks on dropping
    // would have proved nothing.
    int dropping = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes = randomBytes(random);
        // Now and then a line without end marks, long enough to be dropped.
        if (random.bounded(8) == 0)
            bytes.replace('E', "");
        const QByteArray shown = bytes.toHex();

        ReaderAssembler whole;
        const QList<QByteArray> records = whole.append(bytes);

        // However the line splits the bytes, the same records come out.
        ReaderAssembler pieces;
        QList<QByteArray> piecewise;
        for (qsizetype at = 0; at < bytes.size();) {
            // The added 1 lets the whole rest be taken at once: with 3 bytes left the length is 0
            // to 3. A zero leaves the position where it is and the loop draws again.
            const qsizetype length = random.bounded(int(bytes.size() - at) + 1); // 0: empty event
            piecewise += pieces.append(bytes.mid(at, length));
            at += length;
        }
        QVERIFY2(piecewise == records, shown);
        QVERIFY2(pieces.receiveBuffer() == whole.receiveBuffer(), shown);
        QVERIFY2(pieces.droppedRecords() == whole.droppedRecords(), shown);
        QVERIFY2(whole.receiveBuffer().size() <= ReaderAssembler::MaxRecordLength, shown);

        // Nothing lost but what was dropped, nothing added: every byte but the marks is in a
        // record or waiting.
        QByteArray kept;
        for (const QByteArray &record : records) {
            QVERIFY2(!record.isEmpty(), shown);
            QVERIFY2(record.size() <= ReaderAssembler::MaxRecordLength, shown);
            QVERIFY2(withoutMarks(record) == record, shown);
            kept += record;
            const ReaderFields fields = parseReaderRecord(record);
            QVERIFY2(fields.chequeNumber.size() <= 10 && fields.abi.size() <= 4 &&
                         fields.cab.size() <= 5,
                     shown);
        }
        QVERIFY2(withoutMarks(whole.receiveBuffer()) == whole.receiveBuffer(), shown);
        // Dropped bytes are in neither place, so the sum holds just for rounds without a drop. For
        // example "1E2\r3" gives the record 1 and the waiting 23, together 123.
        if (whole.droppedRecords() == 0)
            QVERIFY2(kept + whole.receiveBuffer() == withoutMarks(bytes), shown);
        else
            ++dropping;
    }
    QVERIFY(dropping > 0); // the bound was reached
}

QTEST_GUILESS_MAIN(TestReaderRecord)
#include "tst_readerrecord.moc"
