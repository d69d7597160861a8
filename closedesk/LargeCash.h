#pragma once

#include "ClosingReport.h"
#include "DayClosing.h"

#include <QList>
#include <QMap>

namespace desk::closedesk {

// The day's registrations settled in cash for more than the threshold (the agency's cash rules),
// by number, the carry-forward left out: cash is each registration's cash in Euro, the Lire at
// the rate included.
QList<DayClosing::LargeCash> largeCashOf(const QList<DayClosing::Registration> &registrations,
                                         const QMap<int, double> &cash, double threshold);

// The report's list of them, with the threshold in its title; a day without any has none.
ClosingReport::Table largeCashTable(const DayClosing &closing);

} // namespace desk::closedesk
