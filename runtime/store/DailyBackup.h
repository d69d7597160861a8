#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

#include <atomic>

namespace desk::store {

// The day's copy of SQLite books, taken by the first program started on the day (the menu too):
// FondoDat-2024-12-14.sqlite in the backup folder, beside the copies the administrator takes
// (which carry the time as well and are never dropped here), and sent on to BACKUP_TO when the
// alias file names a place away from the books. The last Kept daily copies stay, the newest by
// the time they were taken (their file's time, not their name: a clock that ran ahead named
// some for days to come); the copy just taken always stays. Each outcome goes to the CopyRecord.
class DailyBackup
{
public:
    static constexpr int Kept = 30;

    explicit DailyBackup(const AliasSettings &books);

    // Whether the books are of the kind copied daily (SQLite; a PostgreSQL server keeps its own).
    bool applies() const;
    QString fileOf(const QDate &day) const;
    // Writes the day's copy unless it is there already, or another program is writing it now,
    // then drops the oldest daily copies beyond Kept. True when this call wrote the copy. With
    // stop, paced so that postings hardly feel it, and stopped once stop is set: nothing is left
    // under the copy's name nor beside it, and the next call takes it again. Throws StoreError
    // when the copy cannot be written or sent.
    bool takeFor(const QDate &day, const std::atomic<bool> *stop = nullptr) const;

private:
    void dropOldest(const QString &taken) const;

    AliasSettings m_books;
};

} // namespace desk::store
