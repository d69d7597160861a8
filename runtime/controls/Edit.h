#pragma once

#include <QClipboard>
#include <QColor>
#include <QLineEdit>
#include <QPalette>

namespace desk::controls {

// The plain entry box of every screen. It selects its whole text whenever it is entered, however
// the focus arrives (Tab, Enter, a handler moving it), so the operator types over a prefilled
// value; it changes colour while it is entered. What it takes is checked alike whether it is
// typed, pasted (keys, middle click, menu) or dropped: the same conversion (upper case, the
// decimal separator of an amount) and the same rule (acceptsText).
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    explicit Edit(QWidget *parent = nullptr);
    ~Edit() override;

    void setUpperCase(bool upperCase) { m_upperCase = upperCase; }
    bool upperCase() const { return m_upperCase; }

    // false: skipped by Tab; a click or the program can still put the focus in it.
    void setTabStop(bool tabStop);
    bool tabStop() const;

    // false ("no select-all on entry"): the box keeps its cursor when entered.
    void setSelectAllOnEntry(bool selectAll) { m_selectAllOnEntry = selectAll; }
    bool selectAllOnEntry() const { return m_selectAllOnEntry; }

    // Integer entry: of the printable keys only digits, one minus sign and the characters
    // "#", "$", "%" and the apostrophe are typed (the classic integer mode lets those four by).
    void setIntegerEntry(bool integerEntry) { m_integerEntry = integerEntry; }
    bool integerEntry() const { return m_integerEntry; }

    // Amount entry: digits, one minus sign and, for an amount with decimals, one decimal
    // separator, which "," and "." type alike (the keypad's decimal key too); an amount shown
    // with its group separators stays editable. Nothing beyond largest either way.
    void setAmountEntry(double largest, bool decimals = true);
    // Whole entry: digits only, nothing beyond largest.
    void setWholeEntry(qint64 largest);

    // Whether the box takes this text as its own, whatever brings it there.
    virtual bool acceptsText(const QString &text) const;

    // Colours while entered; an invalid colour leaves that colour alone.
    void setFocusColors(const QColor &background, const QColor &text);

    bool isEntered() const { return m_entered; }
    // The colours of the box when it is not entered.
    QPalette restingPalette() const { return m_entered ? m_restPalette : palette(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Entry and exit as FocusEvents reports them; the box's own work runs before the screen's
    // handlers.
    virtual void entered();
    virtual void exited();

    // Whether a character may be part of the box's text.
    virtual bool acceptsCharacter(QChar c) const;
    // Called before a key or a paste changes the text; false drops it.
    virtual bool startTyping();

private:
    enum class Number { Any, Whole, Amount };

    // The operator's text as it goes into the box.
    QString operatorText(const QString &text) const;
    // The box's text with the operator's text in place of the selection, or at the cursor.
    QString textWith(const QString &inserted) const;
    void paste(QClipboard::Mode mode);

    Number m_number = Number::Any;
    double m_largest = 0;
    bool m_decimals = false;
    bool m_upperCase = false;
    bool m_selectAllOnEntry = true;
    bool m_integerEntry = false;
    bool m_entered = false;
    QColor m_focusBackground{255, 255, 204};
    QColor m_focusText;
    QPalette m_restPalette;
};

} // namespace desk::controls
