#include "StartSequence.h"

#include "FirstPaint.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "StartGuard.h"
#include "runtime/frame/AgencyCheck.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/ToolRun.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>

namespace desk::frame {

namespace {

// The day's copy of the books, taken on a thread of its own while the operator works, a few
// pages at a time; then, when the latest copy has not been proved to restore, deskadmin
// verify-backup proves it, at a lower priority. A copy that fails is said in the status bar (and
// in the menu's, until a copy is taken). A program that ends waits for a copy under way, taken
// then at full speed, and stops a verification under way: the next start verifies again.
class BackgroundDailyBackup
{
public:
    explicit BackgroundDailyBackup(QWidget *form)
    {
        const store::AliasSettings books = store::Database::of(store::FondoDat).settings();
        const store::DailyBackup daily(books);
        if (!daily.applies())
            return;
        QPointer<MainFrame> frame = qobject_cast<MainFrame *>(form);
        m_copy = std::thread([this, books, daily, frame] {
            // What restores and copies killed half-way left.
            store::removeStaleScratch(books.path);
            store::removeStaleScratch(books.backupFolder);
            try {
                daily.takeFor(QDate::currentDate(), &m_ending);
            } catch (const store::StoreError &e) {
                const QString notice =
                    QStringLiteral("Copia giornaliera: %1 Avvisare l'amministratore.")
                        .arg(e.message().section(QLatin1Char('\n'), 0, 0));
                QMetaObject::invokeMethod(qApp, [frame, notice] {
                    if (frame)
                        frame->showNotice(notice);
                });
                return;
            }
            if (store::CopyRecord(books).latestUnverified())
                verifyLatestCopy();
        });
    }
    ~BackgroundDailyBackup()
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
    BackgroundDailyBackup(const BackgroundDailyBackup &) = delete;
    BackgroundDailyBackup &operator=(const BackgroundDailyBackup &) = delete;

private:
    // deskadmin beside the program (the build tree keeps it in apps/deskadmin).
    void verifyLatestCopy()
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
            const std::lock_guard guard(m_verifying);
            if (m_ending)
                return;
            verify.start(deskadmin, {QStringLiteral("verify-backup")});
            if (!verify.waitForStarted(-1))
                return;
            m_verifier = verify.processId();
        }
        verify.waitForFinished(-1);
        const std::lock_guard guard(m_verifying);
        m_verifier = 0; // its number may go to another process now
    }

    std::atomic<bool> m_ending = false;
    std::mutex m_verifying;
    qint64 m_verifier = 0;
    std::thread m_copy;
};

} // namespace

int runProgram(const suite::ProgramInfo &program, const ProgramFactory &create)
{
    const QString caption = QString::fromUtf8(program.caption);
    if (!menuLoaded() || startBlocked(caption))
        return 0;
    // Held only after the guard, so that the program never finds itself.
    const platform::WindowTitleRegistration title(caption);
    suite::setProgramCaption(caption);

    ProgramParts parts;
    try {
        if (program.needsAgency && !checkAgencyHeader(suite::AgencyHeader::read()))
            return 0;
        parts = create();
        parts.mainForm->show();
    } catch (...) {
        showCurrentException();
        return 1;
    }
    QWidget *form = parts.mainForm.get();
    // The day's copy waits for the first paint; a program closed before it ever painted still
    // takes its copy, before it ends.
    std::optional<BackgroundDailyBackup> dailyBackup;
    const AfterFirstPaint startDailyBackup(form,
                                           [&dailyBackup, form] { dailyBackup.emplace(form); });
    const auto exitAfterPaint = exitAfterFirstPaintWhenAsked(form);
    const int code = QApplication::exec();
    if (!dailyBackup)
        dailyBackup.emplace(form);
    return code;
}

} // namespace desk::frame
