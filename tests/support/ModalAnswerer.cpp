/*
 * Polls the application's active modal window from a 10 ms timer, records each newly shown one and
 * schedules one answer for it on the event loop. Queued answers are spent in the order they were
 * added, then the default key takes over. The code that opens a window has to keep an event loop
 * running, as QDialog::exec() does, or nothing is seen or answered.
 */
#include "ModalAnswerer.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace desk::test {

ModalAnswerer::ModalAnswerer(Qt::Key defaultKey, QObject *parent)
    : QObject(parent), m_defaultKey(defaultKey), m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer->start();
}

ModalAnswerer &ModalAnswerer::then(Answer answer)
{
    m_answers.enqueue(std::move(answer));
    return *this;
}

ModalAnswerer &ModalAnswerer::thenKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return then([key, modifiers](QWidget *window) { pressKey(window, key, modifiers); });
}

void ModalAnswerer::pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

QStringList ModalAnswerer::texts() const
{
    QStringList result;
    for (const Seen &s : m_seen)
        result << s.text;
    return result;
}

QStringList ModalAnswerer::titles() const
{
    QStringList result;
    for (const Seen &s : m_seen)
        result << s.title;
    return result;
}

bool ModalAnswerer::waitForCount(int count, int timeoutMs) const
{
    // Waiting runs the event loop, so the poll timer keeps firing meanwhile. A window counts once
    // it is recorded, which is before its answer has run.
    return QTest::qWaitFor([&] { return m_seen.size() >= count; }, timeoutMs);
}

bool ModalAnswerer::isHandled(QWidget *window)
{
    // A window stays handled while it is shown; shown again later, it is a new question.
    m_handled.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
    for (const QPointer<QWidget> &w : std::as_const(m_handled)) {
        if (w == window)
            return true;
    }
    return false;
}

void ModalAnswerer::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || isHandled(window))
        return;
    // Marked before the answer is scheduled: a window still open at the next poll would otherwise
    // be recorded twice and use up a second answer.
    m_handled.append(window);

    Seen seen{window->windowTitle(), QString(), QMessageBox::NoIcon,
              QString::fromLatin1(window->metaObject()->className())};
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        seen.text = box->text();
        seen.icon = box->icon();
    }
    m_seen.append(seen);

    Answer answer = m_answers.isEmpty()
                        ? Answer([key = m_defaultKey](QWidget *w) { pressKey(w, key); })
                        : m_answers.dequeue();
    // Answered from the event loop rather than from this timer: a timer does not fire again
    // while its own slot runs, and the answer may open the next modal window.
    QPointer<QWidget> target(window);
    // With this as the context, an answer still pending is dropped when the answerer is destroyed.
    QTimer::singleShot(0, this, [target, answer = std::move(answer)] {
        if (target)
            answer(target);
    });
}

} // namespace desk::test
