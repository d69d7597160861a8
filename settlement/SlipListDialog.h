#pragma once

#include "GuardedDialog.h"

#include <QStringList>

#include <initializer_list>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class DbEdit;
class RecordGrid;
} // namespace desk::controls

namespace desk::store {
class Table;
}

namespace desk::settlement {

class FinancialTransferDialog;

// The shape of the settlement's slip lists (the cheque list, the card list): one row of a work
// table per slip in a record grid, under the financial transfer's operation total, the help line
// below it. The settlement's tables propose what is still to be settled on each new row and keep
// the drawer's total of the slips. A list ends only with F2 (the row being typed kept when it is
// a whole slip, dropped when typed in part) or ESC (every slip of the registration dropped).
class SlipListDialog : public GuardedDialog
{
    Q_OBJECT
protected:
    SlipListDialog(FinancialTransferDialog &transfer, store::Table &slips, const QString &title,
                   int height, const QString &helpPage);

    // The grid of the slips: the list then makes its row's boxes in the grid's rowPanel() and
    // binds it (bindGrid), the first box entered whenever the grid is.
    void addGrid(const char *name, int top, int rowHeight, int visibleRows);
    void bindGrid(QWidget *firstBox);
    // A box of the row, bound to a field of the slips.
    controls::DbEdit *box(controls::DbEdit *edit, const char *name, const QString &field,
                          const QRect &place);
    // The help text shown while the box has the focus.
    void help(QWidget *box, const QString &text);
    // A caption at its place.
    static QLabel *label(const QString &text, QWidget *parent, const QRect &place);
    // A line of captions over the grid's columns: each text at its left edge and width.
    void addCaptions(int top, const QStringList &texts, std::initializer_list<int> lefts,
                     std::initializer_list<int> widths);
    // The list's keys and, below them, the help line.
    void addHelpLines(const QString &keys, int keysTop, const QString &legenda, int legendaTop);

    // The list's own keys, seen before F2 and ESC: true when handled.
    virtual bool listKeyDown(const QKeyEvent &key);
    // The slip under the cursor edited, as the grid is entered.
    virtual void editSlip() = 0;
    // F2, before the boxes reach the row: what the focused box holds completed.
    virtual void completeTyping() {}
    // F2, the boxes' text in the row: the slips kept.
    virtual void keepSlips() = 0;
    // ESC: every slip dropped.
    virtual void dropSlips() = 0;

    controls::RecordGrid *slipGrid = nullptr;
    QLabel *legend = nullptr;

private:
    bool slipGridKeyDown(const QKeyEvent &key);
    void endList();
    void abandonList();

    store::Table &m_slips;
};

} // namespace desk::settlement
