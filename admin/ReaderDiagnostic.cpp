#include "ReaderDiagnostic.h"

#include "runtime/platform/SerialPortName.h"
#include "settlement/ChequeReader.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace desk::admin {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

// Catches SIGINT and SIGTERM for its lifetime. The handler only sets a flag, the one thing a
// handler may safely do, and it works the same on every system; the loop looks at it often.
class InterruptGuard
{
public:
    InterruptGuard()
        : m_previousInt(std::signal(SIGINT, onInterrupt)),
          m_previousTerm(std::signal(SIGTERM, onInterrupt))
    {
        interrupted = 0;
    }
    ~InterruptGuard()
    {
        std::signal(SIGINT, m_previousInt);
        std::signal(SIGTERM, m_previousTerm);
    }
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

private:
    void (*m_previousInt)(int);
    void (*m_previousTerm)(int);
};

} // namespace

int runReaderDiagnostic(int portNumber, QTextStream &out)
{
    using settlement::ChequeReader;
    const InterruptGuard guard;
    ChequeReader reader;
    QEventLoop loop;

    // The reader closes the port at each record, as in the program: it opens again once the
    // records of that delivery are all printed.
    const auto reopen = [&] {
        if (!reader.isOpen() && !reader.start(portNumber))
            loop.exit(1);
    };
    QObject::connect(&reader, &ChequeReader::recordRead, &loop,
                     [&](const settlement::ReaderFields &fields) {
                         out << QStringLiteral("Assegno %1  ABI %2  CAB %3")
                                    .arg(fields.chequeNumber, fields.abi, fields.cab)
                             << Qt::endl;
                         QMetaObject::invokeMethod(&loop, reopen, Qt::QueuedConnection);
                     });
    QObject::connect(&reader, &ChequeReader::errorOccurred, &loop,
                     [&](const QString &message) { out << message << Qt::endl; });

    if (!reader.start(portNumber))
        return 1;
    out << QStringLiteral("Lettore assegni in ascolto su %1 (Ctrl+C per terminare)")
               .arg(platform::serialDeviceName(portNumber))
        << Qt::endl;

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (interrupted)
            loop.exit(0);
    });
    watch.start(100);
    return loop.exec();
}

} // namespace desk::admin
