/*
 * Opens a pseudo-terminal pair that stands in for a serial line: the test writes to the master
 * end, and the program opens the slave through a link named like a COM port. Both descriptors stay
 * open until the destructor, so the line is not hung up when the program closes its port. If setup
 * fails, both are -1 and m_error says why.
 */
#include "PseudoTerminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace desk::test {

namespace {

// Raw mode turns off echo, line editing and character translation; otherwise a carriage return
// could reach the reader as a newline.
bool makeRaw(int fd)
{
    termios settings;
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_error = systemError("openpty");
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    if (!makeRaw(m_master) || !makeRaw(m_slave)) {
        // Taken before the closes, which may change errno.
        m_error = systemError("tcsetattr");
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0) {
        ::close(m_master);
        ::close(m_slave);
    }
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // May accept only part of the bytes, and blocks while the line is full, until the other
        // end reads.
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = systemError("write");
            return false;
        }
        sent += n;
    }
    return true;
}

bool PseudoTerminal::writeWhileReading(const QByteArray &bytes, int stallMs)
{
    // Non-blocking while it lasts: a full line must not stop the program from reading it.
    const int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    qsizetype sent = 0;
    // Limits the time without progress, not the whole transfer: each accepted chunk starts the
    // wait afresh.
    QDeadlineTimer stalled(stallMs);
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            stalled.setRemainingTime(stallMs);
        } else if (n < 0 && errno == EAGAIN && !stalled.hasExpired()) {
            // Lets a program living in this same thread read the line and make room.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else if (!(n < 0 && errno == EINTR)) {
            m_error = n < 0 && errno != EAGAIN ? systemError("write")
                                               : QStringLiteral("write: the line stayed full");
            break;
        }
    }
    // write() counts on a blocking descriptor, so the old flags return on failure as well.
    fcntl(m_master, F_SETFL, flags);
    return sent == bytes.size();
}

QString PseudoTerminal::linkAsPort(const QString &folder, int portNumber) const
{
    const QDir dir(folder);
    if (!QFile::link(m_slavePath, dir.filePath(QStringLiteral("COM%1").arg(portNumber))))
        return QString();
    // The %d stays in the result as a pattern: port 3 creates COM3 in the folder, and the caller
    // gets the path ending in COM%d. An empty string means the link could not be made, for
    // instance because the name exists.
    return dir.filePath(QStringLiteral("COM%d"));
}

} // namespace desk::test
