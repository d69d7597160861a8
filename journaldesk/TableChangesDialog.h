#pragma once

#include "tabledesk/TableChanges.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QTableView;

namespace desk::journaldesk {

// The recorded changes to the agency's tables, newest first: the first page read at once, the
// next one each time the view reaches the last line read.
class TableChangesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Time, Who, Table, Operation, Key, Before, After, ColumnCount };

    explicit TableChangesModel(int pageRows, QObject *parent = nullptr);

    const tabledesk::RecordedChange &change(int row) const { return m_changes.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    // The page after the changes read; the record is complete once a page comes short.
    QList<tabledesk::RecordedChange> nextPage();

    const int m_pageRows;
    QList<tabledesk::RecordedChange> m_changes;
    bool m_complete = false;
};

// "Modifiche archivi": the list of the recorded changes, read only. Arrows and PgUp/PgDn move
// through it, the values before and after of the chosen change are shown whole below it, ESC
// closes it.
class TableChangesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TableChangesDialog(int pageRows = 100, QWidget *parent = nullptr);

    QTableView *list() const { return m_list; }
    const TableChangesModel &changes() const { return *m_changes; }

private:
    void showValues();

    TableChangesModel *m_changes;
    QTableView *m_list;
    QLabel *valuesLabel;
};

} // namespace desk::journaldesk
