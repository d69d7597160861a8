#pragma once

#include <QString>

namespace desk::platform {

// Device name of serial port portNumber (counted from 1 as in "COM1"). Windows: "COM<n>".
// Elsewhere "/dev/ttyS<n-1>", unless DESK_SERIAL_PATTERN gives a path pattern in which "%d"
// stands for the number (/dev/ttyUSB%d, or a folder of COM%d links set up by an installer).
QString serialDeviceName(int portNumber);

} // namespace desk::platform
