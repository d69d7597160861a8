#include "StartSequence.h"

#include "AgencyHeader.h"
#include "MessageBoxes.h"
#include "ProgramCaption.h"
#include "StartGuard.h"
#include "runtime/platform/WindowTitleRegistry.h"

#include <QApplication>

namespace desk::suite {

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
        if (!CheckAgencyHeader(AgencyHeader::read()))
            return 0;
        parts = create();
        parts.mainForm->show();
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
    return QApplication::exec();
}

} // namespace desk::suite
