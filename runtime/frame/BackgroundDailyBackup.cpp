/*
 * Runs the daily copy on one worker thread, then a verification in a child process. Callbacks are
 * posted to the application object, so they run in the GUI thread's event loop. The worker and the
 * destructor share m_ending, and m_verifying guards the child's process id, which lets the
 * destructor kill the child before joining the thread.
 */
#include "BackgroundDailyBackup.h"

#include "runtime/store/CopyRecord.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/ToolRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace desk::frame {

BackgroundDailyBackup::BackgroundDailyBackup(Tell tell, std::function<void()> settled)
{
    const store::AliasSettings books = store::Database::of(store::FondoDat).settings();
    const store::DailyBackup daily(books);
    if (!daily.applies())
        return;
    // Set before the thread exists, so copying() is already true when the constructor returns.
    m_copying = true;
    m_copy =
        std::thread([this, books, daily, tell = std::move(tell), settled = std::move(settled)] {
            // What restores and copies killed half-way left.
            store::removeStaleScratch(books.path);
            store::removeStaleScratch(books.backupFolder);
            try {
                daily.takeFor(QDate::currentDate(), &m_ending);
            } catch (const store::StoreError &e) {
                m_copying = false;
                // Only the first line of the error goes into the notice.
                const QString notice =
                    QStringLiteral("Copia giornaliera: %1 Avvisare l'amministratore.")
                        .arg(e.message().section(QLatin1Char('\n'), 0, 0));
                QMetaObject::invokeMethod(qApp, [tell, notice] { tell(notice); });
                return;
            }
            m_copying = false;
            if (!m_ending && store::CopyRecord(books).latestUnverified())
                verifyLatestCopy();
            if (!m_ending && settled)
                QMetaObject::invokeMethod(qApp, settled);
        });
}

BackgroundDailyBackup::~BackgroundDailyBackup()
{
    {
        const std::lock_guard guard(m_verifying);
        m_ending = true;
        if (m_verifier > 0)
            ::kill(pid_t(m_verifier), SIGKILL);
    }
    if (m_copy.joinable())
        m_copy.join();
}

// deskadmin beside the program (the build tree keeps it in apps/deskadmin).
void BackgroundDailyBackup::verifyLatestCopy()
{
    const QString here = QCoreApplication::applicationDirPath();
    const QString deskadmin = QStandardPaths::findExecutable(
        QStringLiteral("deskadmin"), {here, here + QStringLiteral("/../apps/deskadmin")});
    if (deskadmin.isEmpty())
        return;
    QProcess verify;
    store::dieWithParent(verify);
    verify.setStandardInputFile(QProcess::nullDevice());
    verify.setStandardOutputFile(QProcess::nullDevice());
    verify.setStandardErrorFile(QProcess::nullDevice());
    {
        // Held from the test of m_ending until the id is stored: the destructor either sets
        // m_ending first, and nothing starts, or finds the id and kills the child. Otherwise a
        // child started in between would keep join() waiting until it finished.
        const std::lock_guard guard(m_verifying);
        if (m_ending)
            return;
        verify.start(deskadmin, {QStringLiteral("verify-backup")});
        if (!verify.waitForStarted(-1))
            return;
        m_verifier = verify.processId();
    }
    // Waits without the lock, so the destructor can take it and kill the child, which ends this
    // wait.
    verify.waitForFinished(-1);
    const std::lock_guard guard(m_verifying);
    m_verifier = 0; // its number may go to another process now
}

} // namespace desk::frame
