#include "Edit.h"

#include "FocusEvents.h"

#include "runtime/store/Formats.h"

#include <QAction>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

#include <algorithm>
#include <cmath>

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

// The box's own rule, which the line edit applies to every change the operator makes: a paste
// or a drop is refused as a typed key is.
class EntryCheck : public QValidator
{
public:
    explicit EntryCheck(Edit *box) : QValidator(box), m_box(box) {}
    State validate(QString &text, int &) const override
    {
        return m_box->acceptsText(text) ? Acceptable : Invalid;
    }

private:
    const Edit *m_box;
};

} // namespace

Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new EntryCheck(this));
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

void Edit::setAmountEntry(double largest, bool decimals)
{
    m_number = Number::Amount;
    m_largest = largest;
    m_decimals = decimals;
}

void Edit::setWholeEntry(qint64 largest)
{
    m_number = Number::Whole;
    m_largest = double(largest);
    m_decimals = false;
}

bool Edit::acceptsCharacter(QChar c) const
{
    const QLocale locale;
    switch (m_number) {
    case Number::Whole:
        return c.isDigit();
    case Number::Amount:
        return c.isDigit() || c == QLatin1Char('-') || locale.groupSeparator().contains(c) ||
               (m_decimals && locale.decimalPoint().contains(c));
    case Number::Any:
        break;
    }
    return !m_integerEntry || c.isDigit() || QStringLiteral("-#$%'").contains(c);
}

bool Edit::acceptsText(const QString &text) const
{
    if (!std::all_of(text.begin(), text.end(), [this](QChar c) { return acceptsCharacter(c); }))
        return false;
    if ((m_integerEntry || m_number == Number::Amount) && text.count(QLatin1Char('-')) > 1)
        return false;
    switch (m_number) {
    case Number::Any:
        return true;
    case Number::Whole: {
        bool ok = true;
        const qlonglong whole = text.isEmpty() ? 0 : text.toLongLong(&ok);
        return ok && double(whole) <= m_largest;
    }
    case Number::Amount: {
        // One decimal separator, and no group separator after it.
        const QLocale locale;
        const qsizetype point = text.indexOf(locale.decimalPoint());
        if (point >= 0 && (text.indexOf(locale.decimalPoint(), point + 1) >= 0 ||
                           text.indexOf(locale.groupSeparator(), point) >= 0))
            return false;
        // A text that is no number yet ("-", "1-2") is left to the field's conversion.
        bool ok = false;
        const double amount = store::parseNumber(text, &ok);
        return !ok || std::abs(amount) <= m_largest;
    }
    }
    return true;
}

QString Edit::operatorText(const QString &text) const
{
    QString converted = m_upperCase ? text.toUpper() : text;
    if (m_number != Number::Amount)
        return converted;
    // "," and "." both stand for the decimal separator, whichever the keyboard (or the keypad's
    // decimal key) gives; an amount written with groups and decimals ("1.234,50") stays as it is.
    const QChar comma = QLatin1Char(','), point = QLatin1Char('.');
    const bool oneComma = converted.count(comma) == 1 && !converted.contains(point);
    const bool onePoint = converted.count(point) == 1 && !converted.contains(comma);
    if (oneComma || onePoint)
        converted.replace(oneComma ? comma : point, QLocale().decimalPoint());
    return converted;
}

QString Edit::textWith(const QString &inserted) const
{
    QString result = text();
    if (hasSelectedText())
        result.replace(selectionStart(), selectionLength(), inserted);
    else
        result.insert(cursorPosition(), inserted);
    return result.left(maxLength());
}

void Edit::paste(QClipboard::Mode mode)
{
    const QString pasted = operatorText(QGuiApplication::clipboard()->text(mode));
    if (isReadOnly() || (pasted.isEmpty() && !hasSelectedText()) ||
        !acceptsText(textWith(pasted)) || !startTyping())
        return;
    insert(pasted);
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
    event->accept(); // a key dropped goes no further
    if (event->matches(QKeySequence::Paste)) {
        paste(QClipboard::Clipboard);
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    const QString text = printable ? operatorText(typed) : typed;
    if ((printable && !acceptsText(textWith(text))) || !startTyping())
        return;
    if (text != typed) {
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), text,
                            event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&converted);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The middle click pastes the selection of the window system.
void Edit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        paste(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void Edit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText() || !startTyping()) {
        event->ignore();
        return;
    }
    QMimeData converted;
    converted.setText(operatorText(event->mimeData()->text()));
    QDropEvent drop(event->position(), event->possibleActions(), &converted, event->buttons(),
                    event->modifiers(), event->type());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void Edit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The menu's paste is the action that names the paste key.
    const QString pasteKey =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions())
        if (action->text().endsWith(pasteKey)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace desk::controls
