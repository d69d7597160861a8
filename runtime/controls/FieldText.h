#pragma once

#include "runtime/store/Table.h"

#include <QString>
#include <QVariant>

namespace desk::controls {

// The text of one value of a field as boxes and grids show it: numbers in the field's display
// format (its edit format, when it has one, while the operator edits the box), dates in the short
// form with a four-digit year, an empty field as an empty text.
QString fieldText(const store::Field &field, const QVariant &value, bool forEditing = false);

} // namespace desk::controls
