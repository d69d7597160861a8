#pragma once

#include "TableModel.h"

#include <QTableView>

#include <functional>

namespace desk::controls {

// A read-only grid over a Table for the searches. Its current row and the table's cursor move
// together: choosing a row moves the cursor (Table::moveTo), and a cursor moved by the program or
// by the table's own scroll rules moves the selection. Enter and a double click choose; ESC is
// handed on.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // Colours of one cell about to be drawn; recNo is the record number of its row.
    using CellColors =
        std::function<void(int recNo, int column, bool selected, QColor &background, QColor &text)>;

    explicit DataGrid(QWidget *parent = nullptr);

    // Shows the table's rows in these columns; throws StoreError for an unknown field.
    void setTable(store::Table *table, const QList<GridColumn> &columns);
    TableModel *tableModel() const { return m_model; }

    void setCellColors(CellColors colors) { m_cellColors = std::move(colors); }
    const CellColors &cellColors() const { return m_cellColors; }

signals:
    void chosen(); // Enter, or a double click on a row
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followTable();

    TableModel *m_model = nullptr;
    QMetaObject::Connection m_cursorConnection;
    CellColors m_cellColors;
    bool m_moving = false;
};

} // namespace desk::controls
