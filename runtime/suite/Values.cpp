#include "Values.h"

#include <cmath>

namespace desk::suite {

double roundAmount(double amount)
{
    // What "##0.00" shows, read back, without the text: the format rounds the magnitude to the
    // cent and shows a rounded zero unsigned; k/100 read back is the double k / 100.0.
    const double cents = std::round(std::abs(amount) * 100.0);
    if (cents == 0.0)
        return 0.0;
    return (amount < 0 ? -cents : cents) / 100.0;
}

QString fixedWidthDescription(const QString &description)
{
    return description.left(21).leftJustified(21, QLatin1Char(' ')) + QStringLiteral("(Acc/Add)");
}

} // namespace desk::suite
