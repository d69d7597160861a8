#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include <functional>

class QTimer;

namespace desk::test {

// Answers the modal windows that open while it lives: each one is recorded (title, and text and
// icon of a message box), then given the next queued answer, or the default key when none is
// queued (Return: the default button of a message box). Create it before the code that opens
// the window; windows opened from inside an answer are answered too.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget *)>;

    struct Seen
    {
        QString title;
        QString text; // message boxes only
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString className;
    };

    explicit ModalAnswerer(Qt::Key defaultKey = Qt::Key_Return, QObject *parent = nullptr);

    // Queues the answer for the next modal window.
    ModalAnswerer &then(Answer answer);
    ModalAnswerer &thenKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Plays a key into a window: to its focus widget, else to the window itself.
    static void pressKey(QWidget *window, Qt::Key key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const;
    QStringList titles() const;
    // Waits until count windows have been seen (for windows opened from the event loop).
    bool waitForCount(int count, int timeoutMs = 5000) const;

private:
    void poll();
    bool isHandled(QWidget *window);

    Qt::Key m_defaultKey;
    QTimer *m_timer;
    QQueue<Answer> m_answers;
    QList<Seen> m_seen;
    QList<QPointer<QWidget>> m_handled;
};

} // namespace desk::test
