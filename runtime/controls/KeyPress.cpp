#include "KeyPress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace desk::controls {

KeyFilter::KeyFilter(QWidget *widget, Handler press, ReleaseHandler release)
    : QObject(widget), m_press(std::move(press)), m_release(std::move(release))
{
}

void KeyFilter::install(QWidget *widget, Handler handler)
{
    widget->installEventFilter(new KeyFilter(widget, std::move(handler), {}));
}

void KeyFilter::installRelease(QWidget *widget, ReleaseHandler handler)
{
    widget->installEventFilter(new KeyFilter(widget, {}, std::move(handler)));
}

bool KeyFilter::runInstalled(QWidget *widget, QKeyEvent &key)
{
    // As the widget's own event filters run: the one installed last first.
    const QList<KeyFilter *> filters =
        widget->findChildren<KeyFilter *>(QString(), Qt::FindDirectChildrenOnly);
    for (auto filter = filters.crbegin(); filter != filters.crend(); ++filter)
        if ((*filter)->run(key))
            return true;
    return false;
}

bool KeyFilter::run(QKeyEvent &key)
{
    if (key.type() == QEvent::KeyPress)
        return m_press && m_press(key);
    if (key.type() == QEvent::KeyRelease && m_release)
        m_release(key);
    return false;
}

bool KeyFilter::eventFilter(QObject *, QEvent *event)
{
    const auto type = event->type();
    return (type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
           run(*static_cast<QKeyEvent *>(event));
}

bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool typesCharacter(const QKeyEvent &key)
{
    const QString typed = key.text();
    return !typed.isEmpty() && (typed.at(0).isPrint() || key.key() == Qt::Key_Backspace);
}

bool amountKeyPress(QLineEdit &box, const QKeyEvent &key)
{
    if (!typesCharacter(key) || key.key() == Qt::Key_Backspace)
        return false;
    const QChar c = key.text().at(0);
    const QString text = box.text();
    if (c.isDigit() || QStringLiteral("#$%'").contains(c))
        return false; // the amount field itself refuses the last four
    if (c == QLatin1Char('-'))
        return text.contains(QLatin1Char('-'));
    if (c != QLatin1Char(',') && c != QLatin1Char('.'))
        return true;
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')))
        return true;
    const QString separator = QLocale().decimalPoint();
    if (key.text() == separator)
        return false;
    QKeyEvent typed(QEvent::KeyPress, key.key(), key.modifiers(), separator);
    QCoreApplication::sendEvent(&box, &typed);
    return true;
}

} // namespace desk::controls
