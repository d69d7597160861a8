#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace desk::closedesk {

// The seal of a recorded closing: a SHA-256 over its row of Chiusure as stored and over the
// desk's previous closing seal, kept in SigilliChiusure, so that a closing changed or deleted
// by hand is found as a changed registration is.

// The tables a kind of recorded closing is kept and sealed in: the days' closings, and the
// months' and years' closings in a chain of their own (PeriodClosingTables).
struct ClosingTables
{
    const char *closings;
    const char *seals;
};
inline constexpr ClosingTables DayClosingTables{"Chiusure", "SigilliChiusure"};
inline constexpr ClosingTables PeriodClosingTables{"ChiusurePeriodo", "SigilliChiusurePeriodo"};

// Seals the desk's closing with that number, chained to its previous closing. Called inside the
// transaction that records it.
void sealClosing(int desk, int number, const ClosingTables &tables = DayClosingTables);
// Writes a closing's row (field -> value) and seals it, inside the transaction that records it:
// on PostgreSQL books with the books' function given (the row's stored values and its seal line),
// which the workstations may run where they may not write the table; else row by row, then
// sealed from the row read back. Returns whether the books' function wrote it.
bool writeSealedClosing(const ClosingTables &tables, const char *function, int desk, int number,
                        const QList<std::pair<QString, QVariant>> &row);
// Seals, marked as sealed later, the closings recorded before the closings were sealed; returns
// how many.
int sealUnsealedClosings();

struct ClosingSealFault
{
    int desk = 0;
    int number = 0;
    QString what;
};

struct ClosingSealCheck
{
    QList<ClosingSealFault> faults;
    QList<int> sealedLater; // the closings whose seal was made later, by number
};

// Recomputes every closing seal of the desk, each by the rule of its version (as a
// registration's); reports each closing that no longer matches its seal or has none, each seal
// whose closing has gone, and where the chain is broken.
ClosingSealCheck verifyClosingSeals(int desk, const ClosingTables &tables = DayClosingTables);

} // namespace desk::closedesk
