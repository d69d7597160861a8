#include "FocusEvents.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace desk::controls {

namespace {

// Window activation and popups move Qt's focus without the operator leaving the control.
bool isActivation(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool holds(const QWidget *container, const QWidget *widget)
{
    return widget && (container == widget || container->isAncestorOf(widget));
}

// Turns Enter and Return into Tab, so the key goes through the same filters a Tab would.
class EnterAsTab : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
};

} // namespace

FocusEvents::FocusEvents() : QObject(qApp)
{
    qApp->installEventFilter(this);
}

FocusEvents &FocusEvents::instance()
{
    static QPointer<FocusEvents> filter;
    if (!filter)
        filter = new FocusEvents;
    return *filter;
}

FocusEvents::Handlers &FocusEvents::handlersOf(QWidget *widget)
{
    auto it = m_handlers.find(widget);
    if (it == m_handlers.end()) {
        connect(widget, &QObject::destroyed, this,
                [this](QObject *gone) { m_handlers.remove(gone); });
        it = m_handlers.insert(widget, {});
    }
    return *it;
}

FocusEvents::WindowState &FocusEvents::stateOf(QWidget *window)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        connect(window, &QObject::destroyed, this,
                [this](QObject *gone) { m_windows.remove(gone); });
        it = m_windows.insert(window, {});
    }
    return *it;
}

void FocusEvents::onEnter(QWidget *widget, Handler handler)
{
    instance().handlersOf(widget).enter.push_back(std::move(handler));
}

void FocusEvents::onExit(QWidget *widget, Handler handler)
{
    instance().handlersOf(widget).exit.push_back(std::move(handler));
}

void FocusEvents::onExitFailed(QWidget *widget, Handler handler)
{
    instance().handlersOf(widget).exitFailed.push_back(std::move(handler));
}

void FocusEvents::forget(QWidget *widget)
{
    instance().m_handlers.remove(widget);
}

void FocusEvents::enterMovesOn(QWidget *widget)
{
    if (widget->property("deskEnterMovesOn").toBool())
        return;
    widget->setProperty("deskEnterMovesOn", true);
    widget->installEventFilter(new EnterAsTab(widget));
}

void FocusEvents::afterFocusChange(QObject *context, Handler call)
{
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

bool FocusEvents::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            return focusIn(static_cast<QWidget *>(watched));
        break;
    case QEvent::FocusOut:
        if (watched->isWidgetType() && !isActivation(static_cast<QFocusEvent *>(event)->reason()))
            focusOut(static_cast<QWidget *>(watched));
        break;
    case QEvent::Hide:
        // A window hidden by the program and shown again starts afresh: its first focused
        // control is entered. (A minimised window is hidden spontaneously and keeps its state.)
        if (!event->spontaneous() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            m_windows.remove(watched);
        break;
    default:
        break;
    }
    return false;
}

bool FocusEvents::focusIn(QWidget *widget)
{
    QWidget *window = widget->window();
    if (stateOf(window).active == widget)
        return false; // focus back after a modal window, a popup or another application

    // Whatever is still entered and does not hold the widget is left first: the focus may have
    // moved while the window was inactive, which Qt reports only on reactivation.
    if (!leaveUntil(window, widget, widget))
        return true;

    stateOf(window).active = widget;
    QList<QWidget *> chain;
    for (QWidget *w = widget; w && w != window; w = w->parentWidget())
        chain.prepend(w);
    for (QWidget *w : chain) {
        WindowState &state = stateOf(window);
        if (state.entered.contains(w))
            continue;
        state.entered.append(w);
        run(&Handlers::enter, w);
        // An enter handler that moves the focus elsewhere ends this entry; the widget then never
        // sees its FocusIn (it would otherwise show a cursor it does not have).
        if (QApplication::focusWidget() != widget || stateOf(window).active != widget)
            return true;
    }
    return false;
}

void FocusEvents::focusOut(QWidget *widget)
{
    QWidget *window = widget->window();
    if (!m_windows.contains(window) || stateOf(window).active != widget)
        return; // never entered (the focus passed through it while a modal window opened)
    // Qt has already made the new control the focus widget when it sends FocusOut.
    QWidget *target = QApplication::focusWidget();
    if (target == widget || (target && target->window() != window))
        target = nullptr;
    stateOf(window).active = nullptr;
    try {
        leaveUntil(window, target, target);
    } catch (...) {
        exitFailed(widget);
        throw;
    }
}

void FocusEvents::exitFailed(QWidget *widget)
{
    run(&Handlers::exitFailed, widget);
    QPointer<QWidget> left(widget);
    afterFocusChange(widget, [left] {
        if (left)
            left->setFocus(Qt::OtherFocusReason);
    });
}

bool FocusEvents::leaveUntil(QWidget *window, QWidget *target, QWidget *expectedFocus)
{
    for (;;) {
        WindowState &state = stateOf(window);
        if (state.entered.isEmpty())
            return true;
        QPointer<QWidget> last = state.entered.last();
        if (last && holds(last, target))
            return true;
        state.entered.removeLast();
        if (!last)
            continue;
        run(&Handlers::exit, last);
        if (QApplication::focusWidget() != expectedFocus)
            return false;
    }
}

void FocusEvents::run(const std::vector<Handler> Handlers::*which, QWidget *widget)
{
    const auto it = m_handlers.constFind(widget);
    if (it == m_handlers.constEnd())
        return;
    // A copy: handlers may add handlers, or destroy the widget.
    const std::vector<Handler> handlers = (*it).*which;
    QPointer<QWidget> alive(widget);
    for (const Handler &handler : handlers) {
        handler();
        if (!alive)
            return;
    }
}

} // namespace desk::controls
