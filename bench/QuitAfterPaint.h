#pragma once

// The start-up baselines end right after their window's first paint, as the desk programs do
// under DESK_EXIT_AFTER_PAINT.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace desk::bench {

class QuitAfterPaint : public QObject
{
public:
    explicit QuitAfterPaint(QWidget *window) : m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace desk::bench
