#pragma once

#include <QByteArray>
#include <QString>

namespace desk::test {

// A real pseudo-terminal pair standing in for the cheque reader's serial line: the program opens
// the slave side through its serial layer, the test writes the reader's bytes on the master side.
// Both sides are raw, so CR, LF and every other byte arrive unchanged and at once.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }

    // Sends bytes as the reader would; false when the line refused them.
    bool write(const QByteArray &bytes);
    // Sends more bytes than the line holds: while it is full the program's events run, so that
    // its serial layer reads them. False when the line refused them or stayed full for stallMs.
    bool writeWhileReading(const QByteArray &bytes, int stallMs = 5000);

    // Makes <folder>/COM<portNumber> a link to the slave side and returns the pattern
    // "<folder>/COM%d" to put in DESK_SERIAL_PATTERN; empty when the link cannot be made.
    QString linkAsPort(const QString &folder, int portNumber) const;

private:
    int m_master = -1;
    // Held open for the pair's whole life, so the line is not hung up while the program has
    // its port closed: bytes written then wait for the next opening.
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};

} // namespace desk::test
