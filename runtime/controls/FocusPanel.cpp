#include "FocusPanel.h"

#include "FocusEvents.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace desk::controls {

FocusPanel::FocusPanel(QWidget *parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
}

FocusPanel::~FocusPanel()
{
    FocusEvents::forget(this);
}

void FocusPanel::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void FocusPanel::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    // A window opening in front leaves the panel showing its focus, as it keeps it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusChanged(false);
}

void FocusPanel::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    Q_EMIT keyPressed(event);
    if (!event->isAccepted())
        QFrame::keyPressEvent(event);
}

void FocusPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    Q_EMIT clicked();
}

} // namespace desk::controls
