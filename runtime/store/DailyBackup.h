#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

namespace desk::store {

// The day's copy of SQLite books, taken by the first program started on the day:
// FondoDat-2024-12-14.sqlite in the backup folder, beside the copies the administrator takes
// (which carry the time as well and are never dropped here). The last Kept daily copies stay.
class DailyBackup
{
public:
    static constexpr int Kept = 30;

    explicit DailyBackup(const AliasSettings &books);

    // Whether the books are of the kind copied daily (SQLite; a PostgreSQL server keeps its own).
    bool applies() const;
    QString fileOf(const QDate &day) const;
    // Writes the day's copy unless it is there already, or another program is writing it now,
    // then drops the oldest daily copies beyond Kept. True when this call wrote the copy.
    // Throws StoreError when the copy cannot be written.
    bool takeFor(const QDate &day) const;

private:
    void dropOldest() const;

    AliasSettings m_books;
};

} // namespace desk::store
