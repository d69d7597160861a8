/*
 * Opens the suite menu unless a window with its title already exists.
 */
#include "MenuWindow.h"

#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/suite/DeskApplication.h"
#include "runtime/suite/MessageBoxes.h"
#include "runtime/suite/StartGuard.h"

int main(int argc, char **argv)
{
    desk::suite::DeskApplication app(argc, argv);
    const QString title = QString::fromUtf8(desk::suite::MenuTitle);
    QGuiApplication::setApplicationDisplayName(title);
    // This must come before the registration below, or the menu could find its own title.
    if (desk::platform::windowTitleExists(title)) {
        desk::suite::ShowOpenError(QStringLiteral("Il menu MiraBORSA è già aperto."));
        return 0;
    }
    // Declared before the window, so the title stays registered until the window is destroyed.
    const desk::platform::WindowTitleRegistration registration(title);
    desk::menu::MenuWindow window;
    window.show();
    return app.exec();
}
