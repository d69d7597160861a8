#pragma once

#include "settlement/ReaderRecord.h"

#include <QObject>
#include <QSerialPort>

#include <memory>

namespace desk::settlement {

// The link to the cheque reader on a serial line. The program only listens: start() opens the
// port, the first record received closes it again (one cheque per opening) and every record
// complete in that same delivery is reported, in order. Characters after the last end mark stay
// for the next reading, also across cancel() and close. What is too long to be a record is
// dropped, the operator is told, and the reading goes on.
class ChequeReader : public QObject
{
    Q_OBJECT
public:
    explicit ChequeReader(QObject *parent = nullptr);
    ~ChequeReader() override;

    // Opens serial port portNumber for one reading. When it cannot, errorOccurred gives the
    // operator's message and the result is false.
    bool start(int portNumber);
    // Ends a reading under way; what was received so far is kept.
    void cancel();
    bool isOpen() const;

    // Characters received since the last end of record.
    const QByteArray &receiveBuffer() const { return m_assembler.receiveBuffer(); }

Q_SIGNALS:
    void recordRead(const desk::settlement::ReaderFields &fields);
    void errorOccurred(const QString &message);
    // Bytes too long to be a record were dropped; the message asks for the document again.
    void recordDropped(const QString &message);

private:
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);

    // The port may be closed, and this reader destroyed, from a handler of recordRead, that is
    // from inside the port's own readyRead: its deletion waits for the event loop.
    struct DeleteLater
    {
        void operator()(QSerialPort *port) const;
    };
    std::unique_ptr<QSerialPort, DeleteLater> m_port;
    ReaderAssembler m_assembler;
};

} // namespace desk::settlement
