#include "HelpOpener.h"

#include "HelpWindow.h"

#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

#ifdef Q_OS_WIN
#include <QApplication>
#include <QFileInfo>

#include <windows.h>
#endif

namespace desk::platform {

namespace {

#ifdef Q_OS_WIN
// The agency's help file, when it is there and the system still opens help files.
bool openHelpFile(int topic, QWidget *parent)
{
    const QString file = QString::fromLatin1(HelpFile);
    if (!QFileInfo::exists(file))
        return false;
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    const HWND window = owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
    return WinHelpW(window, reinterpret_cast<const wchar_t *>(file.utf16()), HELP_CONTEXT,
                    static_cast<ULONG_PTR>(topic));
}
#endif

} // namespace

void openHelp(int topic, QWidget *parent)
{
#ifdef Q_OS_WIN
    if (openHelpFile(topic, parent))
        return;
#endif
    if (HelpWindow::hasTopic(topic)) {
        HelpWindow::showTopic(topic, parent);
        return;
    }
    QMessageBox::information(parent, QStringLiteral("Informazione"),
                             QStringLiteral("La guida in linea non è disponibile."));
}

void addHelpKey(QWidget *window, const QString &page)
{
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(help, &QShortcut::activated, window,
                     [window, page] { HelpWindow::showPage(page, window); });
}

} // namespace desk::platform
