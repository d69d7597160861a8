#pragma once

#include "runtime/store/Table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace desk::controls {

// One column of a read-only grid.
struct GridColumn
{
    QString field;
    QString title;
    int width = 0; // pixels; 0 = the view's default
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// The rows of a Table, read-only, for the search grids. Rows are read in pages as the view asks
// for them (Table::peekRows), so a big table is never loaded whole; only a few pages are kept.
// Row r of the model is record number r + 1 of the table.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Throws StoreError for an unknown field.
    TableModel(store::Table *table, const QList<GridColumn> &columns, QObject *parent = nullptr);

    store::Table *table() const { return m_table; }
    const GridColumn &column(int index) const { return m_columns.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Forgets the rows read so far and the row count. Posts, deletions, opening and closing the
    // table reload by themselves; a new filter or index needs this call.
    void reload();

private:
    const store::Table::Row *row(int recNo) const;

    QPointer<store::Table> m_table;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    bool m_open = false;
    int m_rowCount = 0;
    mutable QHash<int, QVector<store::Table::Row>> m_pages;
    mutable QList<int> m_pageUse; // most recent last
};

} // namespace desk::controls
