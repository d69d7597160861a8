#pragma once

#include "TableCatalogue.h"

#include "runtime/frame/MainFrame.h"

#include <memory>

class QLabel;
class QListWidget;

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

namespace desk::store {
class Table;
} // namespace desk::store

namespace desk::tabledesk {

// The agency's tables, one list each: on the left the tables of the catalogue, on the right the
// rows of the chosen one, read from the books a page at a time, with the code search above
// them. Enter goes on (table, search, rows; on a row it opens its form), F2 adds a row, F3 or
// Enter changes the chosen one, F8 deletes it after a question, ESC goes back and, on the
// tables' list, closes.
class TableDeskWindow : public frame::MainFrame
{
    Q_OBJECT
public:
    explicit TableDeskWindow(QWidget *parent = nullptr);
    ~TableDeskWindow() override;

    QListWidget *tableList() const { return m_tableList; }
    controls::DataGrid *rowGrid() const { return m_rowGrid; }
    const CatalogueTable &shownTable() const;

private:
    void buildWindow();
    void showTable(int index);
    void searchCode();
    void addRow();
    void changeRow();
    void deleteRow();
    void goBack();
    // The chosen row as stored; none, the operator told, when the list is empty.
    std::optional<Record> chosenRow();
    // Reads the rows again after a change and puts the cursor on the row of that code.
    void showChanged(const Record &row);

    QListWidget *m_tableList;
    controls::Edit *m_codeSearchBox;
    QLabel *m_codeSearchCaption;
    controls::DataGrid *m_rowGrid;
    QLabel *m_rowCount;
    std::unique_ptr<store::Table> m_rows;
    int m_shown = -1;
};

} // namespace desk::tabledesk
