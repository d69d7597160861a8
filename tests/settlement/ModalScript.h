#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

namespace desk::test {

// Plays a test's steps into the modal windows of a settlement, in order: each step waits until a
// window of its class is the active modal window, so a step can come back to a window after a
// window it opened has closed (the transfer window after the cheque list). A step that opens a
// window from a key handler blocks in it; the following steps run inside it.
// When nothing happens for a while, every modal window is ended so a broken test fails instead of
// hanging.
class ModalScript : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(QWidget *window)>;

    ModalScript();

    // The next step, on the active modal window whose class inherits className.
    ModalScript &on(const char *className, Step step);
    // The next message box: its text is recorded and it is confirmed.
    ModalScript &message();

    bool finished() const { return m_next == m_steps.size(); }
    // Where the script stopped, for a failing test.
    QString status() const;
    const QStringList &messages() const { return m_messages; }

private:
    void poll();

    struct Entry
    {
        QByteArray className;
        Step step;
    };
    QList<Entry> m_steps;
    qsizetype m_next = 0;
    bool m_scheduled = false;
    int m_idlePolls = 0;
    QStringList m_messages;
    QTimer *m_timer;
};

} // namespace desk::test
