#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace desk::controls {

// Runs a screen's key handler on every key pressed in a widget, before the widget sees it: the
// one way a screen takes the keys of a box, a dialog or a record grid (whose handlers run for the
// keys of every box of its row, before any filter of the box).
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    // true: the key was handled (or discarded) and goes no further.
    using Handler = std::function<bool(QKeyEvent &key)>;
    // A key released: seen, never stopped.
    using ReleaseHandler = std::function<void(QKeyEvent &key)>;

    static void install(QWidget *widget, Handler handler);
    static void installRelease(QWidget *widget, ReleaseHandler handler);

    // The handlers installed on widget, run for a key of a widget within it (the boxes of a
    // record grid): true when one handled the key.
    static bool runInstalled(QWidget *widget, QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilter(QWidget *widget, Handler press, ReleaseHandler release);
    bool run(QKeyEvent &key);

    Handler m_press;
    ReleaseHandler m_release;
};

// Whether the key was pressed alone (the keypad's mark aside): F2 but not Shift+F2.
bool isKey(const QKeyEvent &key, Qt::Key code);

// Whether the key types a character into a box, as a key-press handler sees it: a printable
// character or Backspace. Navigation and function keys type none.
bool typesCharacter(const QKeyEvent &key);

// The numeric key filter of amount and code boxes: of the characters typed, only Backspace,
// digits, one minus sign and one decimal separator are entered (and "#", "$", "%" and the
// apostrophe, which a number field refuses itself), "," and "." both typing the
// locale's separator. true: the key was discarded or entered here.
bool amountKeyPress(QLineEdit &box, const QKeyEvent &key);

} // namespace desk::controls
