#pragma once

#include "DayClosing.h"
#include "DrawerCount.h"

#include <QDialog>
#include <QList>

#include <utility>

class QLabel;

namespace desk::controls {
class Edit;
}

namespace desk::closedesk {

// The count of the drawer, typed with the keyboard alone: the pieces of each Euro denomination,
// the Lire cash as one amount, the number of cheques and their totals in Euro and in Lire, then
// the batch total each POS terminal of the day reports. Enter moves to the next box as Tab does;
// the totals and the comparison with the books follow every key. Enter on the last box ends the
// count, ESC abandons it.
class DrawerCountDialog : public QDialog
{
    Q_OBJECT
public:
    DrawerCountDialog(const DayClosing &day, const DrawerCount &start, QWidget *parent = nullptr);

    // What was typed; valid once the dialog is accepted.
    const DrawerCount &count() const { return m_count; }

private:
    struct ComparisonLabels
    {
        QLabel *expected;
        QLabel *counted;
        QLabel *difference;
        QLabel *outcome;
    };

    enum class Entry { Pieces, Euro, Lire };
    controls::Edit *addBox(const QString &name, const QString &text, Entry entry);
    void buildWindow(const DrawerCount &start);
    // The terminals' group: one box per terminal for its batch total; none without terminals.
    QWidget *buildTerminals(const DrawerCount &start);
    // Reads the boxes into the count; the first box that holds no valid figure, else nullptr.
    controls::Edit *readBoxes();
    void recompute();
    void finish();

    const DayClosing &m_day;
    DrawerCount m_count;
    QList<controls::Edit *> piecesBoxes;
    QList<QLabel *> piecesAmountLabels;
    QLabel *cashTotalLabel;
    controls::Edit *cashLireBox;
    controls::Edit *chequeCountBox;
    controls::Edit *chequesEuroBox;
    controls::Edit *chequesLireBox;
    QList<std::pair<QString, controls::Edit *>> terminalTotalBoxes; // by terminal
    QList<ComparisonLabels> comparisonLabels;
    QLabel *totalDifferenceLabel;
};

} // namespace desk::closedesk
