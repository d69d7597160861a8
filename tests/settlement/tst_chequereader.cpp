#include "ReaderFieldsText.h"

#include "settlement/ChequeReader.h"
#include "tests/support/PseudoTerminal.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using desk::settlement::ChequeReader;
using desk::settlement::ReaderFields;
using desk::test::PseudoTerminal;

namespace {

// The test line is COM3; COM5 exists but is no serial device; COM7 does not exist.
constexpr int ReaderPort = 3;

// A reader record with the given fields: a leading character, the cheque number, two unused
// characters, ABI and CAB (no end mark).
QByteArray record(const ReaderFields &fields)
{
    return "1" + fields.chequeNumber.toLatin1() + "XY" + fields.abi.toLatin1() +
           fields.cab.toLatin1();
}

// What one reader told: its records and its messages to the operator.
struct Received
{
    explicit Received(ChequeReader &reader)
    {
        QObject::connect(&reader, &ChequeReader::recordRead, &reader,
                         [this](const ReaderFields &fields) { records.append(fields); });
        QObject::connect(&reader, &ChequeReader::errorOccurred, &reader,
                         [this](const QString &message) { errors.append(message); });
        QObject::connect(&reader, &ChequeReader::recordDropped, &reader,
                         [this](const QString &message) { drops.append(message); });
    }
    QList<ReaderFields> records;
    QStringList errors;
    QStringList drops;
};

const ReaderFields Cheque{"0123456789", "1234", "12345"};

const QString DroppedMessage = "Lettura non riuscita: reinserire il documento nel Lettore!";
constexpr qsizetype Longest = desk::settlement::ReaderAssembler::MaxRecordLength;

} // namespace

class TestChequeReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readsOneRecordPerOpening_data();
    void readsOneRecordPerOpening();
    void assemblesRecordSentInPieces();
    void deliversEveryRecordOfOneDelivery();
    void cancelKeepsReceivedCharacters();
    void reportsPortThatCannotBeOpened_data();
    void reportsPortThatCannotBeOpened();
    void refusesSecondStartWhileReading();
    void survivesDeletionFromItsOwnHandler();
    void dropsWhatCannotBeARecord_data();
    void dropsWhatCannotBeARecord();
    void endlessLineStaysBounded();
    void newReadingEndsADroppedRecord();

private:
    std::unique_ptr<PseudoTerminal> m_line;
    std::unique_ptr<QTemporaryDir> m_ports;
};

void TestChequeReader::init()
{
    m_line = std::make_unique<PseudoTerminal>();
    QVERIFY2(m_line->isOpen(), qPrintable(m_line->errorString()));
    m_ports = std::make_unique<QTemporaryDir>();
    const QString pattern = m_line->linkAsPort(m_ports->path(), ReaderPort);
    QVERIFY(!pattern.isEmpty());
    qputenv("DESK_SERIAL_PATTERN", QFile::encodeName(pattern));
    QFile plain(m_ports->filePath(QStringLiteral("COM5")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
}

void TestChequeReader::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("DESK_SERIAL_PATTERN");
    m_ports.reset();
    m_line.reset();
}

void TestChequeReader::readsOneRecordPerOpening_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ReaderFields>("fields");

    QTest::newRow("record and line end") << record(Cheque) + "99E\r\n" << Cheque;
    QTest::newRow("CR and LF inside") << QByteArray("1012\r\n3456789X\rY1234\n12345E") << Cheque;
    QTest::newRow("A after the first character")
        << QByteArray("1A0123456789XY123412345E") << Cheque;
    QTest::newRow("E inside the cheque number")
        << QByteArray("1012E3456789XY123412345") << ReaderFields{"012", "", ""};
}

void TestChequeReader::readsOneRecordPerOpening()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ReaderFields, fields);

    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    QVERIFY(reader.isOpen());
    QVERIFY(m_line->write(bytes));
    QTRY_COMPARE(received.records.size(), 1);
    QCOMPARE(received.records.first(), fields);
    QVERIFY(!reader.isOpen());
    QCOMPARE(received.errors, QStringList());
}

void TestChequeReader::assemblesRecordSentInPieces()
{
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));

    QVERIFY(m_line->write("10123"));
    QTRY_COMPARE(reader.receiveBuffer(), QByteArray("10123"));
    QVERIFY(m_line->write("\r\n456789XY"));
    QTRY_COMPARE(reader.receiveBuffer(), QByteArray("10123456789XY"));
    QVERIFY(m_line->write("1234\r"));
    QTRY_COMPARE(reader.receiveBuffer(), QByteArray("10123456789XY1234"));
    QVERIFY(reader.isOpen());
    QVERIFY(received.records.isEmpty());

    QVERIFY(m_line->write("\n12345E"));
    QTRY_COMPARE(received.records, QList<ReaderFields>{Cheque});
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.receiveBuffer(), QByteArray());
}

void TestChequeReader::deliversEveryRecordOfOneDelivery()
{
    const ReaderFields first{"0000000001", "1111", "11111"};
    const ReaderFields second{"0000000002", "2222", "22222"};
    const ReaderFields third{"0000000003", "3333", "33333"};
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));

    // The first record closes the port; the second, already read with it, still counts.
    QVERIFY(
        m_line->write(record(first) + "E\r\n" + record(second) + "E\r\n" + record(third).left(6)));
    QTRY_COMPARE(received.records.size(), 2);
    QCOMPARE(received.records, (QList<ReaderFields>{first, second}));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.receiveBuffer(), record(third).left(6));

    // What followed the last end mark begins the next cheque.
    QVERIFY(reader.start(ReaderPort));
    QVERIFY(m_line->write(record(third).mid(6) + "E"));
    QTRY_COMPARE(received.records.size(), 3);
    QCOMPARE(received.records.last(), third);
    QCOMPARE(received.errors, QStringList());
}

void TestChequeReader::cancelKeepsReceivedCharacters()
{
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    QVERIFY(m_line->write(record(Cheque).left(8)));
    QTRY_COMPARE(reader.receiveBuffer(), record(Cheque).left(8));

    reader.cancel();
    QVERIFY(!reader.isOpen());
    QVERIFY(received.records.isEmpty());
    QCOMPARE(reader.receiveBuffer(), record(Cheque).left(8));

    QVERIFY(reader.start(ReaderPort));
    QVERIFY(m_line->write(record(Cheque).mid(8) + "E"));
    QTRY_COMPARE(received.records, QList<ReaderFields>{Cheque});
}

void TestChequeReader::reportsPortThatCannotBeOpened_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("heldByAnotherReader");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such port") << 7 << false << "Invalid port number (COM7)";
    QTest::newRow("not a serial device") << 5 << false << "Can't open device COM5";
    QTest::newRow("port in use") << ReaderPort << true << "Can't open device COM3";
}

void TestChequeReader::reportsPortThatCannotBeOpened()
{
    QFETCH(int, port);
    QFETCH(bool, heldByAnotherReader);
    QFETCH(QString, message);

    ChequeReader other;
    if (heldByAnotherReader)
        QVERIFY(other.start(port));
    ChequeReader reader;
    Received received(reader);
    QVERIFY(!reader.start(port));
    QVERIFY(!reader.isOpen());
    QCOMPARE(received.errors, QStringList{message});
}

void TestChequeReader::refusesSecondStartWhileReading()
{
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    QVERIFY(!reader.start(ReaderPort));
    QCOMPARE(received.errors, QStringList{"Can't perform this operation when port is open"});

    // The reading under way goes on.
    QVERIFY(reader.isOpen());
    QVERIFY(m_line->write(record(Cheque) + "E"));
    QTRY_COMPARE(received.records, QList<ReaderFields>{Cheque});
}

void TestChequeReader::survivesDeletionFromItsOwnHandler()
{
    auto *reader = new ChequeReader;
    QList<ReaderFields> records;
    connect(reader, &ChequeReader::recordRead, this, [&](const ReaderFields &fields) {
        records.append(fields);
        delete reader;
    });
    QVERIFY(reader->start(ReaderPort));
    QVERIFY(m_line->write(record(Cheque) + "E" + record(Cheque) + "E"));
    QTRY_COMPARE(records.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The port was released: another reader opens it.
    ChequeReader next;
    QVERIFY(next.start(ReaderPort));
    QCOMPARE(records.size(), 1);
}

void TestChequeReader::dropsWhatCannotBeARecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("drops");

    QTest::newRow("longest record taken")
        << record(Cheque) + QByteArray(Longest - record(Cheque).size(), '9') + "E" << 0;
    QTest::newRow("one character more, then a good record")
        << QByteArray(Longest + 1, '7') + "E" + record(Cheque) + "E" << 1;
    QTest::newRow("line ends do not count")
        << record(Cheque) + QByteArray(Longest - record(Cheque).size(), '9') + "\r\n\r\nE" << 0;
    QTest::newRow("two too long, then a good record")
        << QByteArray(300, '7') + "E" + QByteArray(Longest + 1, 'A') + "E" + record(Cheque) + "E"
        << 1;
}

// What is too long to be a record is dropped up to its end mark and told once per delivery; the
// reading goes on and the next record fills the cheque.
void TestChequeReader::dropsWhatCannotBeARecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, drops);

    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    QVERIFY(m_line->write(bytes));
    QTRY_COMPARE(received.records.size(), 1);
    QCOMPARE(received.records.first(), Cheque);
    QCOMPARE(received.drops, QStringList(drops, DroppedMessage));
    QCOMPARE(received.errors, QStringList());
    QVERIFY(!reader.isOpen());
}

// A line that never ends a record keeps no more than a record's length; no cheque is made of the
// noise and a record after it: the next "E" only ends what was dropped. The line's queue is not
// waited on: bytes written to a pseudo-terminal reach its other end a moment later, so an empty
// queue does not mean that they were read. What the reader delivers, in order, tells instead.
void TestChequeReader::endlessLineStaysBounded()
{
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    QByteArray noise(1024 * 1024, '7'); // thousands of times the longest record
    for (qsizetype i = 0; i < noise.size(); i += 97)
        noise[i] = char(i % 5 == 0 ? 'A' : 0x80 + i % 100);
    QVERIFY2(m_line->writeWhileReading(noise), qPrintable(m_line->errorString()));
    QVERIFY(reader.receiveBuffer().size() <= Longest);
    QVERIFY(reader.isOpen());

    // The line may still be full of noise: the program must go on reading while more is sent.
    const ReaderFields again{"0000000002", "2222", "22222"};
    QVERIFY(m_line->writeWhileReading(record(Cheque) + "E" + record(again) + "E"));
    QTRY_COMPARE(received.records, QList<ReaderFields>{again});
    QCOMPARE(received.drops, QStringList{DroppedMessage});
    QCOMPARE(received.errors, QStringList());
    QCOMPARE(reader.receiveBuffer(), QByteArray());
}

// After a drop the operator may cancel and read again: the new reading starts a record afresh.
void TestChequeReader::newReadingEndsADroppedRecord()
{
    ChequeReader reader;
    Received received(reader);
    QVERIFY(reader.start(ReaderPort));
    // The drop is told at the last of these bytes, so once it is told the line holds nothing more.
    QVERIFY(m_line->write(QByteArray(Longest + 1, '7')));
    QTRY_COMPARE(received.drops, QStringList{DroppedMessage});
    reader.cancel();

    QVERIFY(reader.start(ReaderPort));
    QVERIFY(m_line->write(record(Cheque) + "E"));
    QTRY_COMPARE(received.records, QList<ReaderFields>{Cheque});
    QCOMPARE(received.drops.size(), 1);
}

QTEST_GUILESS_MAIN(TestChequeReader)
#include "tst_chequereader.moc"
