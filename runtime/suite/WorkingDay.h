#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace desk::suite {

// Opening a desk's next working day. Desks 1, 2 and 3 share one working date: moving it moves
// them all, so it waits until each of them is closed. A day is closed when it has no registration
// or its last recorded closing covers its last registration.
struct WorkingDayMove
{
    QList<int> desks; // the desks whose working date moved (or would have)
    QDate from;
    QDate to;
    QString refusal; // why it did not move, for the operator; empty when it moved

    bool moved() const { return refusal.isEmpty(); }
};

// Moves the desk's working date to the date given, in one transaction under the lock the postings
// take, so no registration reaches the day left once it is found closed. Refused (nothing
// written) when the date is not later than the working date, or when a desk sharing it has
// registrations of the day after its last recorded closing. Throws StoreError when the books
// cannot be read or written.
WorkingDayMove openNextWorkingDay(int desk, const QDate &date);

// The balances the desk's last closing recorded before a day carried, by column code: the rows of
// that day's registrations it covered. None when the desk has no closing before the day.
struct CarriedBalances
{
    QDate day; // of the closing
    int closing = 0;
    QMap<QString, double> balances; // rounded to the cent; a column without rows is not there
};
std::optional<CarriedBalances> lastClosingBalances(int desk, const QDate &before);

} // namespace desk::suite
