#include "DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace desk::controls {

namespace {

// Lets the grid's colour callback decide each cell's background and text.
class CellColorDelegate : public QStyledItemDelegate
{
public:
    explicit CellColorDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_grid->cellColors())
            return;
        const bool selected = option->state & QStyle::State_Selected;
        QColor background = option->palette.color(selected ? QPalette::Highlight : QPalette::Base);
        QColor text = option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        m_grid->cellColors()(index.row() + 1, index.column(), selected, background, text);
        if (selected) {
            option->palette.setColor(QPalette::Highlight, background);
            option->palette.setColor(QPalette::HighlightedText, text);
        } else {
            option->backgroundBrush = background;
            option->palette.setColor(QPalette::Text, text);
        }
    }

private:
    DataGrid *m_grid;
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setItemDelegate(new CellColorDelegate(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT chosen(); });
}

void DataGrid::setTable(store::Table *table, const QList<GridColumn> &columns)
{
    auto *model = new TableModel(table, columns, this);
    setModel(model);
    delete m_model;
    m_model = model;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
    disconnect(m_cursorConnection);
    m_cursorConnection = connect(table, &store::Table::recordChanged, this, &DataGrid::followTable);
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::followTable);
    followTable();
}

void DataGrid::followTable()
{
    if (m_moving || !m_model || !m_model->table())
        return;
    const int recNo = m_model->table()->recNo();
    if (recNo < 1 || recNo > m_model->rowCount())
        return;
    if (currentIndex().row() == recNo - 1)
        return;
    m_moving = true;
    setCurrentIndex(m_model->index(recNo - 1, std::max(0, currentIndex().column())));
    m_moving = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_moving || !current.isValid() || !m_model || !m_model->table())
        return;
    m_moving = true;
    try {
        m_model->table()->moveTo(current.row() + 1);
    } catch (...) {
        m_moving = false;
        throw;
    }
    m_moving = false;
    // The table's scroll rules may have moved the cursor on (a reason's first row).
    followTable();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT chosen();
        event->accept();
        return;
    case Qt::Key_Escape:
        Q_EMIT escapePressed();
        event->accept();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

} // namespace desk::controls
