#include "ModalScript.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace desk::test {

namespace {

constexpr int PollMs = 10;
constexpr int GiveUpPolls = 1000; // ten seconds without a step

} // namespace

ModalScript::ModalScript() : m_timer(new QTimer(this))
{
    m_timer->setInterval(PollMs);
    connect(m_timer, &QTimer::timeout, this, &ModalScript::poll);
    m_timer->start();
}

ModalScript &ModalScript::on(const char *className, Step step)
{
    m_steps.append({QByteArray(className), std::move(step)});
    return *this;
}

ModalScript &ModalScript::message()
{
    return on("QMessageBox", [this](QWidget *window) {
        m_messages << static_cast<QMessageBox *>(window)->text();
        QTest::keyClick(window, Qt::Key_Return);
    });
}

QString ModalScript::status() const
{
    QWidget *window = QApplication::activeModalWidget();
    return QStringLiteral("step %1 of %2 waiting for %3; active modal window: %4")
        .arg(m_next + 1)
        .arg(m_steps.size())
        .arg(finished() ? QStringLiteral("nothing")
                        : QString::fromLatin1(m_steps[m_next].className))
        .arg(window ? QString::fromLatin1(window->metaObject()->className())
                    : QStringLiteral("none"));
}

void ModalScript::poll()
{
    if (m_scheduled)
        return;
    QWidget *window = QApplication::activeModalWidget();
    // The operator types into the active window. When a window in front of it closes, the
    // window system activates the one under it; the offscreen platform leaves that to us.
    if (window && window->isVisible() && !window->isActiveWindow()) {
        window->activateWindow();
        return;
    }
    if (finished() || !window || !window->focusWidget() ||
        !window->inherits(m_steps[m_next].className.constData())) {
        if (window && ++m_idlePolls > GiveUpPolls) {
            qWarning("ModalScript gave up: %s", qPrintable(status()));
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->done(QDialog::Rejected);
        }
        return;
    }
    m_idlePolls = 0;
    // Run from the event loop, not from this timer: a timer does not fire again while its own
    // slot runs, and a step that blocks in a window it opened must let the next steps run.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this, step = m_steps[m_next++].step, target = QPointer(window)] {
        m_scheduled = false;
        if (target)
            step(target);
    });
}

} // namespace desk::test
