#pragma once

#include <QDateTime>

namespace desk::frame {

class StatusBar;

// Writes the clock into the third panel: a blank, the long date, " ... " and HH.mm.ss, each word
// starting with a capital ("Sabato 14 Dicembre 2024 ... 09.05.07"). A notice that has stood long
// enough over the clock gives it back.
void updateClockPanel(StatusBar &bar, const QDateTime &now = QDateTime::currentDateTime());

// Widens panels one and two to their texts, centres them, and gives panel three the rest of the
// bar beside the help panel.
void fitStatusPanels(StatusBar &bar);

} // namespace desk::frame
