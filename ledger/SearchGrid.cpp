#include "SearchGrid.h"

#include <QHeaderView>

namespace desk::ledger {

void setUpSearchGrid(controls::DataGrid *grid)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Text, SearchText);
    palette.setColor(QPalette::Highlight, QColor(0xFF, 0xFF, 0xCC));
    palette.setColor(QPalette::HighlightedText, SearchText);
    grid->setPalette(palette);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setVisible(true);
    grid->verticalHeader()->setVisible(true);
    grid->setFocus();
}

} // namespace desk::ledger
