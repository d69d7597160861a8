#include "ModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace desk::test {

namespace {

constexpr int GiveUpPolls = 1000; // ten seconds without a step

} // namespace

ModalAnswerer::Answer ModalAnswerer::saveAs(const QString &path, QString *proposed)
{
    return [path, proposed](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY(dialog);
        if (proposed)
            *proposed = dialog->selectedFiles().value(0);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    };
}

ModalAnswerer::ModalAnswerer(Qt::Key defaultKey, QObject *parent)
    : QObject(parent), m_defaultKey(defaultKey), m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer->start();
}

ModalAnswerer &ModalAnswerer::then(Answer answer)
{
    m_answers.enqueue({QByteArray(), std::move(answer)});
    return *this;
}

ModalAnswerer &ModalAnswerer::on(const char *className, Answer step)
{
    m_answers.enqueue({QByteArray(className), std::move(step)});
    return *this;
}

ModalAnswerer &ModalAnswerer::message()
{
    return on("QMessageBox", [this](QWidget *window) {
        m_messages << static_cast<QMessageBox *>(window)->text();
        QTest::keyClick(window, Qt::Key_Return);
    });
}

QString ModalAnswerer::status() const
{
    QWidget *window = QApplication::activeModalWidget();
    return QStringLiteral("step %1 of %2 waiting for %3; active modal window: %4")
        .arg(m_given + 1)
        .arg(m_given + m_answers.size())
        .arg(m_answers.isEmpty() ? QStringLiteral("nothing")
                                 : QString::fromLatin1(m_answers.head().className))
        .arg(window ? QString::fromLatin1(window->metaObject()->className())
                    : QStringLiteral("none"));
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

void ModalAnswerer::record(QWidget *window)
{
    m_handled.append(window);
    Seen seen{window->windowTitle(), QString(), QMessageBox::NoIcon,
              QString::fromLatin1(window->metaObject()->className())};
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        seen.text = box->text();
        seen.icon = box->icon();
    }
    m_seen.append(seen);
}

// A step waits for the active modal window of its class.
void ModalAnswerer::giveStep(QWidget *window)
{
    // The operator types into the active window. When a window in front of it closes, the
    // window system activates the one under it; the offscreen platform leaves that to us.
    if (window && window->isVisible() && !window->isActiveWindow()) {
        window->activateWindow();
        return;
    }
    if (!window || !window->focusWidget() ||
        !window->inherits(m_answers.head().className.constData())) {
        if (window && ++m_idlePolls > GiveUpPolls) {
            qWarning("ModalAnswerer gave up: %s", qPrintable(status()));
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->done(QDialog::Rejected);
        }
        return;
    }
    m_idlePolls = 0;
    if (!isHandled(window))
        record(window);
    ++m_given;
    // Run from the event loop, not from this timer: a timer does not fire again while its own
    // slot runs, and a step that blocks in a window it opened must let the next steps run.
    m_scheduled = true;
    QTimer::singleShot(0, this,
                       [this, step = m_answers.dequeue().answer, target = QPointer(window)] {
                           m_scheduled = false;
                           if (target)
                               step(target);
                       });
}

void ModalAnswerer::poll()
{
    if (m_scheduled)
        return;
    QWidget *window = QApplication::activeModalWidget();
    if (!m_answers.isEmpty() && !m_answers.head().className.isEmpty()) {
        giveStep(window);
        return;
    }
    if (!window || !window->isVisible() || isHandled(window))
        return;
    if (m_answers.isEmpty() && m_defaultKey == StepsOnly)
        return;
    record(window);
    Answer answer = m_answers.isEmpty()
                        ? Answer([key = m_defaultKey](QWidget *w) { pressKey(w, key); })
                        : m_answers.dequeue().answer;
    ++m_given;
    // Answered from the event loop rather than from this timer: a timer does not fire again
    // while its own slot runs, and the answer may open the next modal window.
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, this, [target, answer = std::move(answer)] {
        if (target)
            answer(target);
    });
}

} // namespace desk::test
