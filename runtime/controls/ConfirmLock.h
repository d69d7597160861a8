#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace desk::controls {

// While a registration waits for F9 nothing it is made of may change: the areas of the screen
// that hold it are disabled, so that no way into a box is left open, neither by the keyboard
// (Tab, Shift+Tab, a caption's shortcut) nor by the mouse (a click, a drop, a context menu).
// They keep the colours they had: the operator reads what is about to be posted.
class ConfirmLock
{
public:
    void setAreas(const QList<QWidget *> &areas);

    void engage();
    void release();
    // Tab and Shift+Tab in the box that holds the focus while confirming: swallowed there, so
    // that F9 and F3 keep reaching the screen.
    static bool holdsFocus(const QKeyEvent &key);

private:
    QList<QPointer<QWidget>> m_areas;
};

} // namespace desk::controls
