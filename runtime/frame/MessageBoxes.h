#pragma once

#include <QString>

namespace desk::frame {

// Modal message boxes with one OK button; each returns when the operator confirms.

// A start-up refusal: title "Errore apertura programma", information icon.
void showOpenError(const QString &text);
// Title "Informazione", information icon.
void showInfo(const QString &text);
// Title "Attenzione", warning icon.
void showWarning(const QString &text);
// A question titled "Attenzione" with the buttons Sì and No, No being the default (Enter and ESC
// both keep things as they are); true when the operator chose Sì.
bool askConfirmation(const QString &text);
// A plain message without icon, titled with the program's caption.
void showMessage(const QString &text);
// The standard error box: critical icon, titled with the program's caption.
void showStandardError(const QString &text);
// Shows the exception being handled in the standard error box; call it inside a catch block.
void showCurrentException();

} // namespace desk::frame
