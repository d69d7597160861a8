#pragma once

#include <QStringList>

class QTextStream;

namespace desk::admin {

// `deskadmin report --desk N --date YYYY-MM-DD [--pdf FILE]`: the closing of a cash desk's day
// printed as text, or written as the same PDF the closing window saves.
// `--counted K` prints the desk's recorded closing number K as it was recorded (with --date, only
// if it is of that day); `--period K` its recorded closing of a month or year number K; `--list`
// lists the desk's recorded closings, of one day with --date, and without it those of its months
// and years after them.
// Returns the exit status: 0 done, 1 the PDF could not be written, 2 the arguments are wrong or
// name no desk of the agency, 3 there is no such recorded closing.
int runReport(const QStringList &args, QTextStream &out, QTextStream &err);

// Whether the arguments ask for a PDF, which needs the GUI side of Qt (fonts, painting).
bool reportWritesPdf(const QStringList &args);

} // namespace desk::admin
