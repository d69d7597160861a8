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
//
// A step queued with on() waits instead until a window of its class is the active modal window,
// a new one or one come back to after a window it opened has closed (the transfer window after
// the cheque list), so a test can play a whole settlement in order; a step that opens a window
// from a key handler blocks in it and the following steps run inside it. When a step waits for
// long with another window in front, that window is ended, so a broken test fails instead of
// hanging.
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

    // No default key: the windows no answer is queued for are left to the test.
    static constexpr Qt::Key StepsOnly = Qt::Key_unknown;

    explicit ModalAnswerer(Qt::Key defaultKey = Qt::Key_Return, QObject *parent = nullptr);

    // Queues the answer for the next modal window.
    ModalAnswerer &then(Answer answer);
    ModalAnswerer &thenKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The next step, on the active modal window whose class inherits className.
    ModalAnswerer &on(const char *className, Answer step);
    // The next step on a message box: its text is kept (messages()) and it is confirmed.
    ModalAnswerer &message();

    // Every answer and step queued has been given (or is under way).
    bool finished() const { return m_answers.isEmpty(); }
    // Where the steps stopped, for a failing test.
    QString status() const;
    const QStringList &messages() const { return m_messages; }

    // The answer to a save dialog: the operator types the file's name over the one proposed,
    // which is kept in proposed.
    static Answer saveAs(const QString &path, QString *proposed = nullptr);
    // Plays a key into a window: to its focus widget, else to the window itself.
    static void pressKey(QWidget *window, Qt::Key key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const;
    QStringList titles() const;
    // Waits until count windows have been seen (for windows opened from the event loop).
    bool waitForCount(int count, int timeoutMs = 5000) const;

private:
    struct Queued
    {
        QByteArray className; // empty: the next new window, whatever its class
        Answer answer;
    };

    void poll();
    bool isHandled(QWidget *window);
    void record(QWidget *window);
    void giveStep(QWidget *window);

    Qt::Key m_defaultKey;
    QTimer *m_timer;
    QQueue<Queued> m_answers;
    int m_given = 0;
    bool m_scheduled = false;
    int m_idlePolls = 0;
    QStringList m_messages;
    QList<Seen> m_seen;
    QList<QPointer<QWidget>> m_handled;
};

} // namespace desk::test
