#include "menu/MenuWindow.h"

#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/FirstPaint.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/frame/StartGuard.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/suite/ProgramCaption.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char **argv)
{
    if (desk::suite::answerVersionOption(argc, argv, "deskmenu"))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    const QString title = QString::fromUtf8(desk::frame::MenuTitle);
    desk::suite::setProgramCaption(title);
    if (desk::platform::windowTitleExists(title)) {
        desk::frame::showOpenError(QStringLiteral("Il menu MiraBORSA è già aperto."));
        return 0;
    }
    const desk::platform::WindowTitleRegistration registration(title);
    desk::menu::MenuWindow window;
    window.keepDailyCopy();
    window.show();
    const auto exitAfterPaint = desk::frame::exitAfterFirstPaintWhenAsked(&window);
    return app.exec();
}
