#pragma once

class QTextStream;

namespace desk::admin {

// `deskadmin reader N`: listens on serial port N with the cheque reader's settings and prints
// one line per record read ("Assegno <n>  ABI <abi>  CAB <cab>") until SIGINT or SIGTERM.
// Needs a running application object. Returns the exit code: 0 when interrupted, 1 when the port
// cannot be opened.
int runReaderDiagnostic(int portNumber, QTextStream &out);

} // namespace desk::admin
