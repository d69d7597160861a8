#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace desk::test {

// The ways an operator brings a text into the focused box: "keys" (the main keyboard), "keypad"
// (digits, "." and "," on the numeric keypad), "ctrl+v" and "shift+insert" (the clipboard),
// "menu" (the box's own context menu) and "drop".
const QStringList &operatorTextWays();

// Brings the text into the box the way named.
void bringText(QWidget *box, const QString &way, const QString &text);

} // namespace desk::test
