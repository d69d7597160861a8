#pragma once

#include <QStringList>

class QTextStream;

namespace desk::admin {

// `deskadmin close-period [--desk N] --month AAAA-MM | --year AAAA`: records the closing of a
// desk's month or year, as closedesk's F8 and F10 do, and prints its pages as text. Returns the
// exit status: 0 recorded, 2 the arguments are wrong or name no desk of the agency, 3 refused
// (the period not ended, a day of it not closed, or closed already), said why.
int runClosePeriod(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace desk::admin
