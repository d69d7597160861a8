/*
 * Shows the recorded changes page by page in a read-only table, with the chosen change written out
 * in full below it. The model reads its first page when it is built, and the view then asks for
 * more through canFetchMore and fetchMore as it is scrolled. Both ways of reading go through
 * nextPage, which continues from the last change held and notes when the record is exhausted. Each
 * move to another row makes the dialog call showValues, which takes the change straight from the
 * model.
 */
#include "TableChangesDialog.h"

#include "runtime/store/Formats.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace desk::journaldesk {

using tabledesk::RecordedChange;

// The first page needs no insert signals, since no view is attached to the model yet.
TableChangesModel::TableChangesModel(int pageRows, QObject *parent)
    : QAbstractTableModel(parent), m_pageRows(pageRows)
{
    m_changes = nextPage();
}

QList<RecordedChange> TableChangesModel::nextPage()
{
    // The id of the last change held marks where the next page starts; with none held there is no
    // bound. If the rows held end at id 401, the next read is asked for what comes before 401.
    // Paging by id keeps its place when new changes are recorded meanwhile.
    const std::optional<qint64> before =
        m_changes.isEmpty() ? std::nullopt : std::optional<qint64>(m_changes.last().id);
    QList<RecordedChange> page = tabledesk::readChanges(before, m_pageRows);
    // With pages of 100, a page of 37 ends the record. A page of exactly 100 leaves it open, and
    // the empty page read after it closes it.
    m_complete = page.size() < m_pageRows;
    return page;
}

int TableChangesModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows below a row, so a valid parent has no children; columnCount and
    // canFetchMore follow the same rule.
    return parent.isValid() ? 0 : int(m_changes.size());
}

int TableChangesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableChangesModel::data(const QModelIndex &index, int role) const
{
    // The tooltip gives the same text as the cell, which lets a value cut off by its column be
    // read in place.
    if (!index.isValid() || index.row() >= m_changes.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const RecordedChange &c = m_changes.at(index.row());
    switch (index.column()) {
    case Date:
        return store::formatShortDate(c.when.date());
    case Time:
        return c.when.time().toString(QStringLiteral("HH:mm:ss"));
    case Who:
        return c.user + QLatin1Char('@') + c.workstation;
    case Table:
        return c.entry.table;
    case Operation:
        return c.entry.operation;
    case Key:
        return c.entry.key;
    case Before:
        return c.entry.before;
    case After:
        return c.entry.after;
    }
    return {};
}

QVariant TableChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles stand in the order of the Column enumeration and must be moved together with it.
    static const char *const titles[ColumnCount] = {"Data",       "Ora",    "Utente", "Tabella",
                                                    "Operazione", "Chiave", "Prima",  "Dopo"};
    return QString::fromUtf8(titles[section]);
}

bool TableChangesModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete;
}

void TableChangesModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_complete)
        return;
    const QList<RecordedChange> page = nextPage();
    // An empty page must stop here: with 100 rows held, the insertion below would run from 100 to
    // 99, which Qt does not allow. nextPage has already set m_complete, so the view stops asking.
    if (page.isEmpty())
        return;
    // Both ends of the range are included: 100 rows held and 37 read announce rows 100 to 136. The
    // list may grow only between the begin and end calls, or the view's row count would disagree
    // with the model.
    beginInsertRows(QModelIndex(), int(m_changes.size()), int(m_changes.size() + page.size() - 1));
    m_changes.append(page);
    endInsertRows();
}

TableChangesDialog::TableChangesDialog(int pageRows, QWidget *parent)
    : QDialog(parent), m_changes(new TableChangesModel(pageRows, this))
{
    setWindowTitle(QStringLiteral("Modifiche archivi"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("modifiche"));
    m_list->setModel(m_changes);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of walking from cell to cell.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(TableChangesModel::Before,
                                                     QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(TableChangesModel::After,
                                                     QHeaderView::Stretch);
    m_list->setMinimumSize(900, 420);
    layout->addWidget(m_list, 1);
    // The values of a change are often longer than their column: the chosen one whole.
    valuesLabel = new QLabel(this);
    valuesLabel->setObjectName(QStringLiteral("lbValori"));
    valuesLabel->setWordWrap(true);
    valuesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(valuesLabel);
    auto *legend =
        new QLabel(QStringLiteral("Frecce e PagSu/PagGiù = Scorri - ESC = Chiudi"), this);
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    layout->addWidget(legend);
    // The selection model exists only after setModel, and the connection must precede
    // setCurrentIndex below, so that choosing the first row already fills the label.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showValues(); });
    if (m_changes->rowCount() > 0)
        m_list->setCurrentIndex(m_changes->index(0, TableChangesModel::Date));
    else
        valuesLabel->setText(QStringLiteral("Nessuna modifica registrata agli archivi."));
    m_list->setFocus();
}

void TableChangesDialog::showValues()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // The view shows the model directly, with no sorting in between, so its row number is also the
    // index of the change.
    const RecordedChange &c = m_changes->change(current.row());
    QStringList lines{
        QStringLiteral("%1 %2 di %3")
            .arg(c.entry.table, c.entry.key, c.user + QLatin1Char('@') + c.workstation)};
    // A side without values gets no line, rather than a label with nothing after it.
    if (!c.entry.before.isEmpty())
        lines << QStringLiteral("Prima: ") + c.entry.before;
    if (!c.entry.after.isEmpty())
        lines << QStringLiteral("Dopo: ") + c.entry.after;
    valuesLabel->setText(lines.join(QLatin1Char('\n')));
}

} // namespace desk::journaldesk
