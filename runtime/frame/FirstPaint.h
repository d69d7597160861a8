#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace desk::frame {

// Runs some work once, as soon as a window (or anything inside it) has been painted for the first
// time: what the operator first sees comes before what can wait. The work runs from the event
// loop, after the paint; nothing runs when the watch is destroyed before.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work);
    ~AfterFirstPaint() override;
    AfterFirstPaint(const AfterFirstPaint &) = delete;
    AfterFirstPaint &operator=(const AfterFirstPaint &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_work;
    bool m_watching = true;
};

// With DESK_EXIT_AFTER_PAINT set, the program writes "first paint" on its standard output as
// soon as its main window has been painted once, and ends: the start-up benchmarks time the
// process up to what the operator first sees, and to its end. Without it, nothing is watched.
std::unique_ptr<AfterFirstPaint> exitAfterFirstPaintWhenAsked(QWidget *window);

} // namespace desk::frame
