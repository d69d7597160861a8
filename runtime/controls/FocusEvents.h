#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace desk::controls {

// The one event filter behind every screen's on-entry and on-exit handlers.
//
// Entry and exit are a control's own focus changes inside its window. A modal window or a popup
// opening, or the application losing the focus, is not an exit, and getting the focus back
// afterwards is not an entry. A widget holding others (a record grid) is entered when the focus
// comes into it from outside and left when the focus goes outside it; containers are entered
// before the control and left after it.
class FocusEvents : public QObject
{
public:
    using Handler = std::function<void()>;

    // Handlers run in the order they were added; a control's own handlers come first because it
    // adds them when it is built.
    static void onEnter(QWidget *widget, Handler handler);
    static void onExit(QWidget *widget, Handler handler);
    // A control whose exit fails (an exit handler throws, a refused conversion for one) has not
    // been left: its exit-failed handlers undo what the exit had done, the error goes on to the
    // application's error box, and once the focus change has finished the control gets the focus
    // back, so the operator corrects what was refused where it was typed.
    static void onExitFailed(QWidget *widget, Handler handler);

    // Drops the widget's handlers. A control calls it from its destructor: Qt takes the focus
    // from a widget being destroyed, and no handler may run on a half-destroyed object.
    static void forget(QWidget *widget);

    // Enter and Return in the widget move the focus on as Tab does.
    static void enterMovesOn(QWidget *widget);

    // Runs call once the focus change in progress has finished (a queued call). A handler that
    // opens a modal window while the focus is moving uses it, so that no nested event loop runs
    // inside a half-done focus change. Dropped when context is destroyed first.
    static void afterFocusChange(QObject *context, Handler call);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Handlers
    {
        std::vector<Handler> enter;
        std::vector<Handler> exit;
        std::vector<Handler> exitFailed;
    };
    struct WindowState
    {
        QPointer<QWidget> active;         // the control last entered; null after its exit
        QList<QPointer<QWidget>> entered; // the active control and its containers, outermost first
    };

    FocusEvents();
    static FocusEvents &instance();
    Handlers &handlersOf(QWidget *widget);
    WindowState &stateOf(QWidget *window);

    bool focusIn(QWidget *widget);
    void focusOut(QWidget *widget);
    // Leaves the entered widgets that do not hold target, innermost first; false when a handler
    // moved the focus away from expectedFocus (the nested change then did the rest).
    bool leaveUntil(QWidget *window, QWidget *target, QWidget *expectedFocus);
    void run(const std::vector<Handler> Handlers::*which, QWidget *widget);
    void exitFailed(QWidget *widget);

    QHash<const QObject *, Handlers> m_handlers;
    QHash<const QObject *, WindowState> m_windows;
};

} // namespace desk::controls
