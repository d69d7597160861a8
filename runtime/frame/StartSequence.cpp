#include "StartSequence.h"

#include "BackgroundDailyBackup.h"
#include "FirstPaint.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "StartGuard.h"
#include "runtime/frame/AgencyCheck.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QPointer>

#include <optional>

namespace desk::frame {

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
    // The day's copy waits for the first paint, and stops when the program ends: a program
    // closed at once leaves it to the next start, or to the menu, open all day.
    std::optional<BackgroundDailyBackup> dailyBackup;
    const AfterFirstPaint startDailyBackup(form, [&dailyBackup, form] {
        const QPointer<MainFrame> frame = qobject_cast<MainFrame *>(form);
        dailyBackup.emplace([frame](const QString &notice) {
            if (frame)
                frame->showNotice(notice);
        });
    });
    const auto exitAfterPaint = exitAfterFirstPaintWhenAsked(form);
    return QApplication::exec();
}

} // namespace desk::frame
