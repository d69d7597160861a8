#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace desk::frame {

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : m_window(window), m_work(std::move(work))
{
    // The children paint on their own: a window covered by its controls may never receive a
    // paint event of its own.
    qApp->installEventFilter(this);
}

AfterFirstPaint::~AfterFirstPaint()
{
    qApp->removeEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watching && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_window) {
        m_watching = false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { m_work(); });
    }
    return false;
}

std::unique_ptr<AfterFirstPaint> exitAfterFirstPaintWhenAsked(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("DESK_EXIT_AFTER_PAINT"))
        return nullptr;
    return std::make_unique<AfterFirstPaint>(window, [] {
        // The benchmarks time the start to this line, the end of the process apart.
        std::fputs("first paint\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

} // namespace desk::frame
