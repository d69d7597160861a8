#include "DateCompletion.h"

#include "MessageBoxes.h"
#include "runtime/store/Formats.h"

namespace desk::frame {

namespace {

QString decimalDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// Day, month and year in this order, whatever the locale; the locale only gives the separator.
QString dateText(const QString &digits, const QDate &today)
{
    const QString s = store::dateSeparator();
    const QString month = today.toString(QStringLiteral("MM"));
    const QString year = QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0'));
    const qsizetype k = digits.size();
    const QString dayMonth = digits.left(2) + s + digits.mid(2, 2) + s;
    switch (k) {
    case 1:
        return QLatin1Char('0') + digits + s + month + s + year;
    case 2:
        return digits + s + month + s + year;
    case 3:
        return digits.left(2) + s + QLatin1Char('0') + digits.mid(2) + s + year;
    case 4:
        return dayMonth + year;
    case 5:
    case 6:
    case 7:
        return dayMonth + year.left(8 - k) + digits.mid(4);
    case 8:
    case 9:
    case 10:
        return dayMonth + digits.mid(4, 4);
    default:
        return digits; // eleven digits or more never make a date
    }
}

} // namespace

QDate completeDate(const QString &text, QDate today)
{
    const QString digits = decimalDigits(text);
    if (digits.isEmpty())
        return today;
    const QDate date = store::parseShortDate(dateText(digits, today));
    if (date.isValid())
        return date;
    showMessage(QStringLiteral("Data non valida"));
    return today;
}

} // namespace desk::frame
