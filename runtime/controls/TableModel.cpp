#include "TableModel.h"

#include "FieldText.h"

namespace desk::controls {

namespace {
constexpr int PageRows = 64;
constexpr int PagesKept = 16;
} // namespace

TableModel::TableModel(store::Table *table, const QList<GridColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(columns)
{
    for (const GridColumn &c : columns)
        m_fields << table->fieldIndex(c.field);
    connect(table, &store::Table::contentChanged, this, &TableModel::reload);
    connect(table, &store::Table::stateChanged, this, [this] {
        if (m_table->isOpen() != m_open)
            reload();
    });
    reload();
}

void TableModel::reload()
{
    beginResetModel();
    m_pages.clear();
    m_pageUse.clear();
    m_open = m_table && m_table->isOpen();
    m_rowCount = m_open ? m_table->recordCount() : 0;
    endResetModel();
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const store::Table::Row *TableModel::row(int recNo) const
{
    const int page = (recNo - 1) / PageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (!m_table || !m_table->isOpen())
            return nullptr;
        if (m_pageUse.size() >= PagesKept)
            m_pages.remove(m_pageUse.takeFirst());
        it = m_pages.insert(page, m_table->peekRows(page * PageRows + 1, PageRows));
    } else {
        m_pageUse.removeOne(page);
    }
    m_pageUse.append(page);
    const int at = (recNo - 1) % PageRows;
    return at < it->size() ? &it->at(at) : nullptr;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(index.column()).alignment);
    if (role != Qt::DisplayRole)
        return {};
    const store::Table::Row *values = row(index.row() + 1);
    if (!values)
        return {};
    const int field = m_fields.at(index.column());
    return fieldText(m_table->field(field), values->value(field));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).titleAlignment);
    return {};
}

} // namespace desk::controls
