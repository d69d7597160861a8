#pragma once

#include "runtime/store/Table.h"

#include <QFrame>
#include <QPointer>

class QKeyEvent;

namespace desk::controls {

class DbEdit;

// A control grid over one Table: one panel per row, a fixed number of rows in view, one column.
// Only the current row is live: the screen builds one row panel (rowPanel()) with its boxes bound
// to the table, and that single set of boxes sits on the current row and moves with it; the other
// rows are painted from the table's values in the boxes' places and formats.
//
// Leaving a changed row posts it (the row rules run), leaving an untouched new row drops it,
// moving past the last row appends one when inserting is allowed; the grid never deletes rows.
// It is entered and left like a box (FocusEvents::onEnter/onExit on the grid): the focus coming
// into one of its boxes from outside, or going outside. A screen takes the keys of its boxes as
// it takes a box's, with KeyFilter on the grid: those handlers see each key before the grid moves
// on it and before any filter of the box.
class RecordGrid : public QFrame
{
    Q_OBJECT
public:
    explicit RecordGrid(QWidget *parent = nullptr);
    ~RecordGrid() override;

    void setTable(store::Table *table);
    store::Table *table() const { return m_table; }

    // The panel of the current row: the screen creates the row's boxes as its children, at their
    // place in the row.
    QWidget *rowPanel() const { return m_panel; }
    void setRowHeight(int height);
    int rowHeight() const;
    void setVisibleRows(int rows);
    int visibleRows() const { return m_visibleRows; }

    void setAllowInsert(bool allow) { m_allowInsert = allow; }
    bool allowInsert() const { return m_allowInsert; }

    enum class Move { Moved, AtEnd, Refused };
    // The row after the current one; past the last row a new row when inserting is allowed.
    Move nextRow();
    Move priorRow();

    // The boxes of the row that Tab stops at, in tab order.
    QList<QWidget *> tabBoxes() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<DbEdit *> boundBoxes() const;
    // The row's boxes in focus-chain order: all that take the focus, or only Tab's stops.
    QList<QWidget *> rowBoxes(bool tabStopsOnly) const;
    void commitBoxes();
    bool handleKey(QWidget *box, QKeyEvent *key);
    void tabFrom(QWidget *box, bool forward);
    // Moves the row panel onto the current row, scrolling it into view.
    void placePanel();
    int rowCount() const;
    int currentRow() const;
    QRect rowRect(int recNo) const;
    void paintRow(QPainter &painter, const store::Table::Row &values, const QRect &rect);

    QPointer<store::Table> m_table;
    QWidget *m_panel;
    int m_visibleRows = 1;
    int m_topRow = 1;
    bool m_allowInsert = true;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace desk::controls
