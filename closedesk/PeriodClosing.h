#pragma once

#include "ClosingReport.h"
#include "DayClosing.h"

#include "posting/RegistrationSeal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace desk::closedesk {

// The closing of a desk's month or year, read from the books: the period's days taken as one
// (the figures of its days' closings summed) and the running totals from the desk's first
// registration to the period's end, with each day's registrations and the closing that covered
// them, and the desk's chain head after the period's last registration.
struct PeriodClosing
{
    enum class Kind { Month, Year };

    // A day of the period with registrations or a recorded closing.
    struct Day
    {
        QDate date;
        int registrations = 0;
        int lastRegistration = 0;
        int closing = 0; // the day's last recorded closing, 0 for none
        int covered = 0; // the last registration the day's closings covered
        // Closed when its last recorded closing covers its last registration.
        bool isClosed() const
        {
            return registrations == 0 || (closing > 0 && covered >= lastRegistration);
        }
    };

    int desk = 0;
    Kind kind = Kind::Month;
    QDate from;
    QDate to;
    DayClosing period;  // the period's days as one
    DayClosing running; // from the desk's first registration to the period's end
    QDate firstDay;     // of the desk's first registration; invalid when it has none yet
    QList<Day> days;
    QDate lastDay;            // the last day of the period with registrations; invalid when none
    int lastRegistration = 0; // of that day
    posting::ChainHead head;

    // "il mese di dicembre 2024", "l'anno 2024".
    QString name() const;
    // The first of the days that is not closed; none when all are.
    const Day *firstOpenDay() const;

    // The first and last day of the month or year holding a day.
    static std::pair<QDate, QDate> bounds(Kind kind, const QDate &day);
    // "chiusura del mese", "chiusura dell'anno".
    static QString closingName(Kind kind);
    // The same with a capital: "Chiusura del mese".
    static QString closingTitle(Kind kind);
    // The month or year holding the day, read in one snapshot of the books. Throws StoreError
    // when the books cannot be read.
    static PeriodClosing read(int desk, Kind kind, const QDate &day);
};

// The period's closing laid out as the day's: heading with the chain head, the days and their
// closings, the columns and the settlement of the period and since the first registration.
ClosingReport periodReport(const PeriodClosing &closing);

} // namespace desk::closedesk
