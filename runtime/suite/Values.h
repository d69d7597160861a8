#pragma once

#include <QString>

namespace desk::suite {

// The amount rounded to two decimals the way it is shown ("##0.00").
double roundAmount(double amount);

// The description of a compensation row: the first 21 characters, padded with blanks, then
// "(Acc/Add)"; always the 30 characters of the description field.
QString fixedWidthDescription(const QString &description);

} // namespace desk::suite
