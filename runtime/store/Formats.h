#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace desk::store {

// Amount patterns in the style of the classic format strings, in the default locale:
// "#,##0.00" always two decimals with groups (1.234,50), "#,###" no decimals and empty for 0,
// "##0.00" two decimals without groups, "##,##0.00" as "#,##0.00", "00000" zero padded.
QString formatNumber(double value, const QString &pattern, const QLocale &locale = QLocale());

// The largest amounts a box takes, in Euro and in Lire: the largest Euro amount whose Lire
// counterpart (at 1936,27 Lire per Euro) still keeps within the 15 significant digits an amount is
// kept with in the books, and that counterpart.
inline constexpr double LargestAmount = 99999999999.99;
inline constexpr double LargestLireAmount = 193626999999980.0;

// Whether a field holds Lire (its name ends in "Lire"); every other amount is in Euro.
bool isLireField(const QString &fieldName);

// Reads a number typed in the locale's form (group separators allowed); ok=false when it is not.
double parseNumber(const QString &text, bool *ok, const QLocale &locale = QLocale());

// General number-to-text conversion: locale decimal separator, no groups, up to 15 significant
// digits ("-12,5").
QString numberToText(double value, const QLocale &locale = QLocale());

// The short date form used on screens: day, month, four-digit year with the locale's separator.
QString shortDateFormat(const QLocale &locale = QLocale());
QString formatShortDate(const QDate &date, const QLocale &locale = QLocale());
QDate parseShortDate(const QString &text, const QLocale &locale = QLocale());
QChar dateSeparator(const QLocale &locale = QLocale());

// The stored forms, as QDate::toString(Qt::ISODate) and QTime::toString("HH:mm:ss") give them,
// made without their formatting machinery: a posting stores and seals a dozen of each.
QString isoDateText(const QDate &date);
QString clockTimeText(const QTime &time);

} // namespace desk::store
