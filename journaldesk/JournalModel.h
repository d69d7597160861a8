#pragma once

#include "JournalQuery.h"

#include <QAbstractTableModel>

namespace desk::journaldesk {

// The journal's lines for a view: the first page read when a filter is set, the next one each
// time the view reaches the last line read (canFetchMore/fetchMore), so opening the journal of a
// desk with years of books reads one page.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Date, Time, Reason, Description, Agent, Total, Mark, ColumnCount };

    explicit JournalModel(int pageRows = 100, QObject *parent = nullptr);

    // Reads the first page of what the filter finds, the lines before dropped.
    void setFilter(const JournalFilter &filter);
    // Reads again what the filter finds, as many lines as were shown (after a reversal).
    void reload();
    const JournalLine &line(int row) const { return m_lines.at(row); }

    // "S" for a reversed registration, "STORNO" for a reversing one.
    static QString markOf(const JournalLine &line);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    // The page after the lines read; the journal is complete once a page comes short.
    QList<JournalLine> nextPage();

    const int m_pageRows;
    JournalFilter m_filter;
    QList<JournalLine> m_lines;
    bool m_complete = true;
};

} // namespace desk::journaldesk
