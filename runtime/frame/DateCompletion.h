#pragma once

#include <QDate>
#include <QString>

namespace desk::frame {

// The date meant by the digits typed into a date box, completed with the month and year of
// today (the system date, not the working date): "5" is the 5th of this month, "2503" the 25th
// of March of this year, "250325" 25/03/2025. Every non-digit is dropped. An impossible date
// shows "Data non valida" and gives today.
QDate completeDate(const QString &text, QDate today = QDate::currentDate());

} // namespace desk::frame
