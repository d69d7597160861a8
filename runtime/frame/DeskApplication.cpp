#include "DeskApplication.h"

#include "MessageBoxes.h"

#include <QLibraryInfo>
#include <QLocale>

namespace desk::frame {

DeskApplication::DeskApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    setApplicationVersion(QStringLiteral(DESK_VERSION));
    // A display name would be appended by the window system to every window's title, lookups and
    // message boxes included; empty, each window shows its own caption.
    setApplicationDisplayName(QString());
    // Without the translations the standard buttons stay English; the program still works.
    if (m_qtTranslations.load(QStringLiteral("qtbase_it"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslations);
}

bool DeskApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    return false;
}

} // namespace desk::frame
