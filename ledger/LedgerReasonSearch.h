#pragma once

#include <QDialog>

namespace desk::controls {
class DataGrid;
}

namespace desk::ledger {

class LedgerEntryData;

// The accounting reason search: the reasons with both of their accounts, two grid rows per
// reason. Enter or a double click writes the chosen code into the entry's Causale; ESC leaves
// the entry as it was. The caller sets its top and height.
class LedgerReasonSearch : public QDialog
{
    Q_OBJECT
public:
    LedgerReasonSearch(LedgerEntryData &dm, QWidget *parent = nullptr);

private:
    // Rows 1-2 grey, 3-4 blue, 5-6 grey...: the two rows of a reason share a colour.
    void reasonCellColours(int recNo, bool selected, QColor &background, QColor &text) const;
    void reasonGridKeyDown();  // ESC
    void reasonGridKeyPress(); // Enter, and a double click, which does the same

    LedgerEntryData &m_dm;
    controls::DataGrid *reasonGrid;
};

} // namespace desk::ledger
