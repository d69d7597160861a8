#pragma once

#include "runtime/controls/DataGrid.h"

#include <QColor>

namespace desk::ledger {

// The look shared by the two searches of the accounting link.
inline const QColor SearchGrey{0xE0, 0xE0, 0xE0};
inline const QColor SearchBlue{0xD2, 0xD2, 0xFF};
inline const QColor SearchText{Qt::darkBlue}; // navy

// Read-only grid filling its window: column titles, row indicator, column and row lines, navy
// text. The chosen row keeps a light highlight, so its navy text stays readable.
void setUpSearchGrid(controls::DataGrid *grid);

} // namespace desk::ledger
