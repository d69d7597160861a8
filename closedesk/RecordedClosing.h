#pragma once

#include "ClosingReport.h"
#include "DrawerCount.h"

#include <QDate>
#include <QList>
#include <QTime>

#include <optional>

namespace desk::closedesk {

// A closing of a desk's day as it was recorded in the table of closings (Chiusure): numbered by
// desk, never changed afterwards. Closing the same day again records a new closing that names the
// one it follows.
struct RecordedClosing
{
    int desk = 0;
    int number = 0;
    QDate date; // the day closed
    QDate recordedOn;
    QTime recordedAt;
    QString workstation;
    int follows = 0; // the closing of the same day recorded before this one, 0 for none
    int firstRegistration = 0;
    int lastRegistration = 0;
    // The seal of the desk's chain after the day's last registration as it was when recorded,
    // which the books must still lead to; empty for a day without registrations or a closing
    // recorded before the heads were kept.
    QString headSeal;
    DrawerCount count;
    CountComparison comparison;
    ClosingReport report; // the pages as they were laid out when it was recorded

    // The line under the heading of its pages: its number, when and where it was recorded, and
    // the closing it follows.
    QString recordText() const;

    // Records the closing of the day with the count, in one transaction: the desk's closings
    // locked as the postings lock the counters, the books read under that lock, the next number
    // taken, the row written. Throws StoreError, leaving nothing written, when it cannot. A
    // connection lost as the commit answers is answered from the books by the closing's number;
    // out of reach, the same count of the same day recorded again finds it rather than recording
    // it twice.
    static RecordedClosing record(int desk, const QDate &date, const DrawerCount &count);

    // The closing of the desk with that number, as recorded; none when there is no such closing.
    static std::optional<RecordedClosing> read(int desk, int number);
    // The desk's closings in number order; those of one day only when a date is given.
    static QList<RecordedClosing> list(int desk, const QDate &date = QDate());
    // The number the desk's next closing takes.
    static int nextNumber(int desk);
};

} // namespace desk::closedesk
