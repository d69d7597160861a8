#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace desk::controls {

// Runs a screen's key handler on every key pressed in a widget, before the widget sees it.
class KeyFilter : public QObject
{
public:
    // true: the key was handled (or discarded) and goes no further.
    using Handler = std::function<bool(QKeyEvent &key)>;

    static void install(QWidget *widget, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilter(QWidget *widget, Handler handler);
    Handler m_handler;
};

// Whether the key was pressed alone (the keypad's mark aside): F2 but not Shift+F2.
bool IsKey(const QKeyEvent &key, Qt::Key code);

// Whether the key types a character into a box, as a key-press handler sees it: a printable
// character or Backspace. Navigation and function keys type none.
bool TypesCharacter(const QKeyEvent &key);

// The numeric key filter of amount and code boxes: of the characters typed, only Backspace,
// digits, one minus sign and one decimal separator are entered (and "#", "$", "%" and the
// apostrophe, which a number field refuses itself), "," and "." both typing the
// locale's separator. true: the key was discarded or entered here.
bool AmountKeyPress(QLineEdit &box, const QKeyEvent &key);

} // namespace desk::controls
