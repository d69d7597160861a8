#pragma once

#include <QGuiApplication>
#include <QWidget>

namespace desk::test {

// The title that the window system shows for a window. Qt's platform windows append the
// application display name, when one is set, to every title that does not already end with it;
// the offscreen platform of the tests shows no titles, so the rule is applied here.
inline QString shownTitle(const QWidget *window)
{
    const QString title = window->windowTitle();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (displayName.isEmpty() || title.endsWith(displayName))
        return title;
    return title + QStringLiteral(" \u2014 ") + displayName;
}

} // namespace desk::test
