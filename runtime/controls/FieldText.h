#pragma once

#include "runtime/store/Table.h"

#include <QString>
#include <QVariant>

namespace desk::controls {

// The text of one value of a field as boxes and grids show it: numbers in the field's display
// format, and in its edit format while the operator edits the box (the plain number when the
// field has none), dates in the short form with a four-digit year, an empty field as an empty
// text.
QString fieldText(const store::Field &field, const QVariant &value, bool forEditing = false);

} // namespace desk::controls
