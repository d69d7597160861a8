#include "HelpOpener.h"

#include <QMessageBox>
#include <QWidget>

#ifdef Q_OS_WIN
#include <QApplication>

#include <windows.h>
#else
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#endif

namespace desk::platform {

namespace {

void showHelpMissing(QWidget *parent)
{
    QMessageBox::information(parent, QStringLiteral("Informazione"),
                             QStringLiteral("La guida in linea non è disponibile."));
}

} // namespace

#ifdef Q_OS_WIN

void openHelp(int topic, QWidget *parent)
{
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    const HWND window = owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
    const QString file = QString::fromLatin1(HelpFile);
    if (!WinHelpW(window, reinterpret_cast<const wchar_t *>(file.utf16()), HELP_CONTEXT,
                  static_cast<ULONG_PTR>(topic)))
        showHelpMissing(parent);
}

#else

QString helpPage(int topic, const QString &appDir)
{
    const QString page = QString::number(topic) + QStringLiteral(".html");
    const QDir dir(appDir);
    for (const QString &candidate : {dir.filePath(QStringLiteral("../share/cashdesk/help/") + page),
                                     dir.filePath(QStringLiteral("help/") + page)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QString();
}

void openHelp(int topic, QWidget *parent)
{
    const QString page = helpPage(topic, QCoreApplication::applicationDirPath());
    if (page.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        showHelpMissing(parent);
}

#endif

} // namespace desk::platform
