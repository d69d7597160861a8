#include "StartSequence.h"

#include "FirstPaint.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "StartGuard.h"
#include "runtime/frame/AgencyCheck.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QPointer>

#include <optional>
#include <thread>

namespace desk::suite {

namespace {

// The day's copy of the books, taken on a thread of its own while the operator works. A copy
// that fails is said in the status bar; the program waits for a copy under way before it ends.
class BackgroundDailyBackup
{
public:
    explicit BackgroundDailyBackup(QWidget *form)
    {
        const store::DailyBackup daily(store::Database::of(store::FondoDat).settings());
        if (!daily.applies())
            return;
        QPointer<MainFrame> frame = qobject_cast<MainFrame *>(form);
        m_copy = std::thread([daily, frame] {
            try {
                daily.takeFor(QDate::currentDate());
            } catch (const store::StoreError &e) {
                const QString notice =
                    QStringLiteral("Copia giornaliera: %1 Avvisare l'amministratore.")
                        .arg(e.message().section(QLatin1Char('\n'), 0, 0));
                QMetaObject::invokeMethod(qApp, [frame, notice] {
                    if (frame)
                        frame->ShowNotice(notice);
                });
            }
        });
    }
    ~BackgroundDailyBackup()
    {
        if (m_copy.joinable())
            m_copy.join();
    }
    BackgroundDailyBackup(const BackgroundDailyBackup &) = delete;
    BackgroundDailyBackup &operator=(const BackgroundDailyBackup &) = delete;

private:
    std::thread m_copy;
};

} // namespace

int RunProgram(const ProgramInfo &program, const ProgramFactory &create)
{
    const QString caption = QString::fromUtf8(program.caption);
    if (!MenuLoaded() || StartBlocked(caption))
        return 0;
    // Held only after the guard, so that the program never finds itself.
    const platform::WindowTitleRegistration title(caption);
    SetProgramCaption(caption);

    ProgramParts parts;
    try {
        if (program.needsAgency && !CheckAgencyHeader(AgencyHeader::read()))
            return 0;
        parts = create();
        parts.mainForm->show();
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
    QWidget *form = parts.mainForm.get();
    // The day's copy waits for the first paint; a program closed before it ever painted still
    // takes its copy, before it ends.
    std::optional<BackgroundDailyBackup> dailyBackup;
    const AfterFirstPaint startDailyBackup(form,
                                           [&dailyBackup, form] { dailyBackup.emplace(form); });
    const auto exitAfterPaint = ExitAfterFirstPaintWhenAsked(form);
    const int code = QApplication::exec();
    if (!dailyBackup)
        dailyBackup.emplace(form);
    return code;
}

} // namespace desk::suite
