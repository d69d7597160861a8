#include "SerialPortName.h"

namespace desk::platform {

QString serialDeviceName(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    QString pattern = qEnvironmentVariable("DESK_SERIAL_PATTERN");
    if (pattern.isEmpty())
        return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
    return pattern.replace(QLatin1String("%d"), QString::number(portNumber));
#endif
}

} // namespace desk::platform
