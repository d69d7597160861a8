#pragma once

#include <QString>
#include <QVariant>

namespace desk::test {

// Reading back what a posting wrote, straight from the engine.

// Rows of a table (of either alias), optionally of one registration number.
int CountRows(const QString &table, int number = -1);
// A field of the first row (in insertion order) of one registration, with an optional extra
// condition ("ColonnaUscita <> 0").
QVariant FirstValue(const QString &table, const QString &field, int number,
                    const QString &where = QString());
// The registration counter of cash desk 1.
int DeskOneCounter();

} // namespace desk::test
