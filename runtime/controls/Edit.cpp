#include "Edit.h"

#include "FocusEvents.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace desk::controls {

namespace {

// Keys that change the text of a box.
bool changesText(const QKeyEvent *event)
{
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint())
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    for (const auto key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
        if (event->matches(key))
            return true;
    return false;
}

} // namespace

Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    FocusEvents::onEnter(this, [this] { entered(); });
    FocusEvents::onExit(this, [this] { exited(); });
}

Edit::~Edit()
{
    FocusEvents::forget(this);
}

void Edit::setTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool Edit::tabStop() const
{
    return focusPolicy() & Qt::TabFocus;
}

void Edit::setFocusColors(const QColor &background, const QColor &text)
{
    m_focusBackground = background;
    m_focusText = text;
}

void Edit::entered()
{
    if (!m_entered) {
        m_restPalette = palette();
        QPalette focused = m_restPalette;
        if (m_focusBackground.isValid())
            focused.setColor(QPalette::Base, m_focusBackground);
        if (m_focusText.isValid())
            focused.setColor(QPalette::Text, m_focusText);
        setPalette(focused);
    }
    m_entered = true;
    if (m_selectAllOnEntry)
        selectAll();
}

void Edit::exited()
{
    if (m_entered)
        setPalette(m_restPalette);
    m_entered = false;
}

void Edit::focusInEvent(QFocusEvent *event)
{
    // Qt selects on Tab by itself; a box that keeps its cursor must not let it.
    const auto reason = event->reason();
    if (!m_selectAllOnEntry && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                reason == Qt::ShortcutFocusReason)) {
        QFocusEvent other(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&other);
        return;
    }
    QLineEdit::focusInEvent(event);
}

bool Edit::acceptsCharacter(QChar c) const
{
    if (!m_integerEntry)
        return true;
    if (c == QLatin1Char('-'))
        return !text().contains(QLatin1Char('-'));
    return c.isDigit() || QStringLiteral("#$%'").contains(c);
}

bool Edit::startTyping()
{
    return true;
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || !changesText(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    const bool refused = printable && !std::all_of(typed.begin(), typed.end(),
                                                   [this](QChar c) { return acceptsCharacter(c); });
    if (refused || !startTyping()) {
        event->accept(); // dropped, and no further
        return;
    }
    if (printable && m_upperCase && typed != typed.toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(),
                        event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace desk::controls
