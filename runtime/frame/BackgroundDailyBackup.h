#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace desk::frame {

// The day's copy of the books, taken on a thread of its own while the operator works, a few
// pages at a time; then, when the latest copy has not been proved to restore, deskadmin
// verify-backup proves it, at a lower priority. A copy that fails is told (tell runs on the GUI
// thread, with the notice for the status bar; the record keeps it for the menu). Ending stops
// both at once: a copy under way leaves no file, and the next start of the day (or the menu,
// back in front) takes it again; the next start verifies again.
class BackgroundDailyBackup
{
public:
    using Tell = std::function<void(const QString &notice)>;

    // Nothing is started when the books are not copied daily (PostgreSQL). settled, when given,
    // runs on the GUI thread once the copy and its verification are over, so that what is shown
    // of the copies can be read again.
    explicit BackgroundDailyBackup(Tell tell, std::function<void()> settled = {});
    ~BackgroundDailyBackup();
    BackgroundDailyBackup(const BackgroundDailyBackup &) = delete;
    BackgroundDailyBackup &operator=(const BackgroundDailyBackup &) = delete;

    // The copy is under way (its verification, after it, is not counted).
    bool copying() const { return m_copying; }

private:
    void verifyLatestCopy();

    std::atomic<bool> m_ending = false;
    std::atomic<bool> m_copying = false;
    std::mutex m_verifying;
    qint64 m_verifier = 0;
    std::thread m_copy;
};

} // namespace desk::frame
