#pragma once

#include "ClosingReport.h"
#include "PeriodClosing.h"

#include <QDate>
#include <QList>
#include <QTime>

#include <optional>
#include <utility>

namespace desk::closedesk {

struct PeriodRecording;

// A closing of a desk's month or year as it was recorded in ChiusurePeriodo: numbered by desk,
// at most one for each period, never changed afterwards, sealed in a chain of its own.
struct RecordedPeriodClosing
{
    // What the check holds against the books: the period's and the running totals, in cents.
    struct Figures
    {
        int registrations = 0;
        qint64 entries = 0;
        qint64 exits = 0;
        qint64 settled = 0;
        qint64 runningEntries = 0;
        qint64 runningExits = 0;
        qint64 runningSettled = 0;

        static Figures of(const PeriodClosing &closing);
        // Each figure with its caption, in order: "Entrate del periodo" -> "1.234,50".
        QList<std::pair<QString, QString>> lines() const;
        bool operator==(const Figures &) const = default;
    };

    int desk = 0;
    int number = 0;
    PeriodClosing::Kind kind = PeriodClosing::Kind::Month;
    QDate from;
    QDate to;
    QDate recordedOn;
    QTime recordedAt;
    QString workstation;
    int firstRegistration = 0;
    int lastRegistration = 0; // of the period's last day with registrations (lastDay)
    QDate lastDay;
    Figures figures;
    // The seal of the desk's chain after the period's last registration as it was when recorded;
    // empty for a period without registrations.
    QString headSeal;
    ClosingReport report; // the pages as they were laid out when it was recorded

    // "Chiusura del mese n. 3 registrata il 01/01/2025 alle 08:10:00, postazione CASSA1".
    QString recordText() const;
    // "il mese di dicembre 2024", "l'anno 2024".
    QString periodName() const;

    // Records the closing of the month or year holding the day, in one transaction under the
    // lock the postings take: refused, nothing written, while the desk's working date is still in
    // the period, while a day of it has registrations its closings do not cover, and when the
    // desk has the period closed already. Throws StoreError, leaving nothing written, when it
    // cannot.
    static PeriodRecording record(int desk, PeriodClosing::Kind kind, const QDate &day);

    // The desk's period closing with that number, as recorded; none when there is no such one.
    static std::optional<RecordedPeriodClosing> read(int desk, int number);
    // The desk's period closings in number order.
    static QList<RecordedPeriodClosing> list(int desk);
};

// What recording a period came to: the closing recorded, or why not, for the operator.
struct PeriodRecording
{
    std::optional<RecordedPeriodClosing> closing;
    QString refusal;
};

} // namespace desk::closedesk
