#include "ChequeReader.h"

#include "runtime/platform/SerialPortName.h"

#include <QPointer>

namespace desk::settlement {

void ChequeReader::DeleteLater::operator()(QSerialPort *port) const
{
    port->disconnect(); // nothing more reaches the reader going away
    if (port->isOpen())
        port->close();
    port->deleteLater();
}

ChequeReader::ChequeReader(QObject *parent) : QObject(parent), m_port(new QSerialPort)
{
    // The reader's line, applied at every opening. Settings of the classic serial component
    // that Qt Serial Port has no equivalent for, and why that is harmless for a device that only
    // talks: read/write time-outs (reception is event driven, nothing is written), Xon/Xoff
    // limits (the driver sets its own thresholds for RTS), parity checking (there is no parity
    // bit), DSR sensitivity (bytes are taken whatever DSR says), the 2048-byte output buffer, and
    // the monitored line events (only arriving bytes matter).
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    // RTS/CTS: with it the driver drops RTS to pause the reader when its input queue fills; CTS
    // would only hold back our output, and we send nothing. A pseudo-terminal has no modem lines
    // and keeps the setting without acting on it, so a test line delivers bytes all the same.
    m_port->setFlowControl(QSerialPort::HardwareControl);
    m_port->setReadBufferSize(4096);

    connect(m_port.get(), &QSerialPort::readyRead, this, &ChequeReader::onReadyRead);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &ChequeReader::onPortError);
}

ChequeReader::~ChequeReader() = default;

bool ChequeReader::start(int portNumber)
{
    if (m_port->isOpen()) {
        Q_EMIT errorOccurred(QStringLiteral("Can't perform this operation when port is open"));
        return false;
    }
    m_port->setPortName(platform::serialDeviceName(portNumber));
    // Read-write, as communications ports are meant to be opened; nothing is ever written.
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString message = m_port->error() == QSerialPort::DeviceNotFoundError
                                    ? QStringLiteral("Invalid port number (COM%1)")
                                    : QStringLiteral("Can't open device COM%1");
        Q_EMIT errorOccurred(message.arg(portNumber));
        return false;
    }
    // Some readers only send while DTR is on. A line without modem control (a pseudo-terminal,
    // some adapters) refuses it: nothing is lost, since such a line needs no DTR to deliver.
    m_port->setDataTerminalReady(true);
    m_assembler.restart();
    return true;
}

void ChequeReader::cancel()
{
    if (m_port->isOpen())
        m_port->close();
}

bool ChequeReader::isOpen() const
{
    return m_port->isOpen();
}

void ChequeReader::onReadyRead()
{
    const int dropped = m_assembler.droppedRecords();
    const QList<QByteArray> records = m_assembler.append(m_port->readAll());
    const QPointer<ChequeReader> alive(this);
    if (m_assembler.droppedRecords() != dropped) {
        Q_EMIT recordDropped(
            QStringLiteral("Lettura non riuscita: reinserire il documento nel Lettore!"));
        if (!alive)
            return;
    }
    if (records.isEmpty())
        return;
    // Closing the port inside its own read handler is safe: the bytes already read are all in
    // records and m_receiveBuffer, so a second record of this delivery is still reported.
    m_port->close();
    for (const QByteArray &record : records) {
        Q_EMIT recordRead(parseReaderRecord(record));
        if (!alive)
            return;
    }
}

void ChequeReader::onPortError(QSerialPort::SerialPortError error)
{
    // Opening failures are told by start(); a line that cannot drive DTR still delivers.
    if (!m_port->isOpen() || error == QSerialPort::NoError ||
        error == QSerialPort::UnsupportedOperationError)
        return;
    Q_EMIT errorOccurred(QStringLiteral("Errore di ricezione dal lettore di assegni: %1")
                             .arg(m_port->errorString()));
}

} // namespace desk::settlement
