#pragma once

#include <QDialog>

namespace desk::store {
class Table;
}

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

namespace desk::ledger {

// The ledger-reason search of the main screens: Enter or a double click puts the chosen reason
// into the registration header and its description into the screen's box beside the code; ESC
// leaves both as they were. Each program hands in its own tables and box.
class CausaleSearch : public QDialog
{
    Q_OBJECT
public:
    // reasons: CausaliMastrino; header: MovimentiTmp, the registration being composed.
    CausaleSearch(store::Table &reasons, store::Table &header, controls::Edit &reasonDescription,
                  QWidget *parent);

private:
    void Choose();

    store::Table &m_reasons;
    store::Table &m_header;
    controls::Edit &m_reasonDescription;
    controls::DataGrid *causaleGrid;
};

} // namespace desk::ledger
