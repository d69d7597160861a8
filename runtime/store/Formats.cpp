#include "Formats.h"

#include <cmath>

namespace desk::store {

namespace {

struct Pattern
{
    bool groups = false;
    int decimals = 0;
    int minIntegerDigits = 0; // digits shown even when zero
};

Pattern parsePattern(const QString &pattern)
{
    Pattern p;
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? pattern : pattern.left(dot);
    p.groups = integerPart.contains(QLatin1Char(','));
    p.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    p.decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    return p;
}

} // namespace

QString formatNumber(double value, const QString &pattern, const QLocale &locale)
{
    const Pattern p = parsePattern(pattern);
    const double scale = std::pow(10.0, p.decimals);
    double rounded = std::round(std::abs(value) * scale) / scale;
    if (rounded == 0.0 && p.minIntegerDigits == 0 && p.decimals == 0)
        return QString(); // "#,###" shows nothing for zero
    const bool negative = value < 0 && rounded != 0.0;

    QString digits = QString::number(rounded, 'f', p.decimals);
    QString integer = digits.section(QLatin1Char('.'), 0, 0);
    const QString fraction = p.decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    if (integer == QLatin1String("0") && p.minIntegerDigits == 0)
        integer.clear();
    while (integer.size() < p.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (p.groups && integer.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, sep);
    }
    QString text = integer;
    if (p.decimals > 0)
        text += locale.decimalPoint() + fraction;
    if (negative)
        text.prepend(locale.negativeSign());
    return text;
}

bool isLireField(const QString &fieldName)
{
    return fieldName.endsWith(QLatin1String("Lire"), Qt::CaseInsensitive);
}

double parseNumber(const QString &text, bool *ok, const QLocale &locale)
{
    QString t = text.trimmed();
    t.remove(locale.groupSeparator());
    t.replace(locale.decimalPoint(), QLatin1String("."));
    t.replace(locale.negativeSign(), QLatin1String("-"));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good && !t.isEmpty();
    return good ? v : 0.0;
}

QString numberToText(double value, const QLocale &locale)
{
    QString t = QString::number(value, 'g', 15);
    if (t.contains(QLatin1Char('e'))) // keep the plain form for large amounts
        t = QString::number(value, 'f', 2);
    t.replace(QLatin1Char('.'), locale.decimalPoint());
    t.replace(QLatin1Char('-'), locale.negativeSign());
    return t;
}

QChar dateSeparator(const QLocale &locale)
{
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : f)
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

QString shortDateFormat(const QLocale &locale)
{
    // Day, month, four-digit year in the locale's order; the two-digit year of Qt's own short
    // format would put a date read back from a label in the wrong century.
    const QString f = locale.dateFormat(QLocale::ShortFormat).toLower();
    const QChar sep = dateSeparator(locale);
    const qsizetype d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('m')),
                    y = f.indexOf(QLatin1Char('y'));
    QList<std::pair<qsizetype, QString>> parts{{d, "dd"}, {m, "MM"}, {y, "yyyy"}};
    std::sort(parts.begin(), parts.end());
    return parts[0].second + sep + parts[1].second + sep + parts[2].second;
}

QString formatShortDate(const QDate &date, const QLocale &locale)
{
    return date.isValid() ? locale.toString(date, shortDateFormat(locale)) : QString();
}

QDate parseShortDate(const QString &text, const QLocale &locale)
{
    return locale.toDate(text.trimmed(), shortDateFormat(locale));
}

namespace {

// Writes value as width decimal digits at out.
void putDigits(char16_t *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
}

} // namespace

QString isoDateText(const QDate &date)
{
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return date.toString(Qt::ISODate); // what the engine's own form says of them
    char16_t text[10] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0};
    putDigits(text, date.year(), 4);
    putDigits(text + 5, date.month(), 2);
    putDigits(text + 8, date.day(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString clockTimeText(const QTime &time)
{
    if (!time.isValid())
        return QString();
    char16_t text[8] = {0, 0, u':', 0, 0, u':', 0, 0};
    putDigits(text, time.hour(), 2);
    putDigits(text + 3, time.minute(), 2);
    putDigits(text + 6, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 8);
}

} // namespace desk::store
