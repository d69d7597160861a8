#pragma once

#include "runtime/store/Filter.h"

#include <QDialog>

namespace desk::controls {
class DataGrid;
}

namespace desk::ledger {

class LedgerEntryData;

// The chart-of-accounts search: the accounts from the codes the operator typed onwards. Enter or
// a double click writes the chosen account (mastro followed by conto) into the entry's Conto, or
// its Contropartita; ESC leaves the entry as it was. The caller sets its top and height, the
// filter and the target before showing it.
class AccountSearch : public QDialog
{
    Q_OBJECT
public:
    AccountSearch(LedgerEntryData &dm, QWidget *parent = nullptr);

    // The conditions on PianoConti while the window is shown; their values are bound, never
    // spliced into the query.
    store::Filter accountFilter;
    // true: the account chosen is the contropartita; false: the partita.
    bool forContropartita = false;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filterChart();
    // Every way of closing comes here: the chart is left unfiltered for the screen's lookups.
    void unfilterChart();
    // Fixed column backgrounds; a highlighted cell only turns its text navy.
    void accountCellColours(int column, bool selected, QColor &background, QColor &text) const;
    void accountGridKeyDown();  // ESC
    void accountGridKeyPress(); // Enter, and a double click, which does the same

    LedgerEntryData &m_dm;
    controls::DataGrid *accountGrid;
};

} // namespace desk::ledger
