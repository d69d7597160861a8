#pragma once

#include <QDialog>

#include <functional>

namespace desk::store {
class Table;
}

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

namespace desk::ledger {

// The ledger-reason search of the main screens: Enter or a double click hands the chosen reason
// to the data module (choose) and puts its description into the screen's box beside the code;
// ESC leaves both as they were. Each program hands in its own reasons, verb and box.
class CausaleSearch : public QDialog
{
    Q_OBJECT
public:
    // reasons: CausaliMastrino; choose: the code into the registration being composed.
    CausaleSearch(store::Table &reasons, std::function<void(const QString &code)> choose,
                  controls::Edit &reasonDescription, QWidget *parent);

private:
    void choose();

    store::Table &m_reasons;
    std::function<void(const QString &code)> m_choose;
    controls::Edit &m_reasonDescription;
    controls::DataGrid *causaleGrid;
};

} // namespace desk::ledger
