#include "AccountSearch.h"

#include "LedgerEntryData.h"
#include "SearchGrid.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace desk::ledger {

using controls::GridColumn;

namespace {
enum Column { MastroColumn, ContoColumn };
} // namespace

AccountSearch::AccountSearch(LedgerEntryData &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm),
      accountGrid(new controls::DataGrid(this))
{
    setWindowTitle(QStringLiteral("Ricerca Codici Piano Conti") + QString(23, QLatin1Char(' ')) +
                   QStringLiteral("(INVIO Conferma - ESC Abbandona)"));
    resize(544, 276);
    move(200, 0);

    accountGrid->setObjectName(QStringLiteral("accountGrid"));
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    accountGrid->setTable(
        &m_dm.chart(),
        {GridColumn{QStringLiteral("Mastro"), QStringLiteral("Mastro"), 35,
                    Qt::AlignRight | Qt::AlignVCenter, left},
         GridColumn{QStringLiteral("Conto"), QStringLiteral("Conto"), 0, left, left},
         GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 376, left, left},
         GridColumn{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 26, Qt::AlignCenter, left}});
    accountGrid->setCellColors(
        [this](int, int column, bool selected, QColor &background, QColor &text) {
            accountCellColours(column, selected, background, text);
        });
    setUpSearchGrid(accountGrid);
    connect(accountGrid, &controls::DataGrid::escapePressed, this,
            &AccountSearch::accountGridKeyDown);
    connect(accountGrid, &controls::DataGrid::chosen, this, &AccountSearch::accountGridKeyPress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accountGrid);
}

void AccountSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        filterChart();
}

void AccountSearch::done(int result)
{
    unfilterChart();
    QDialog::done(result);
}

void AccountSearch::filterChart()
{
    m_dm.chart().setFilter(accountFilter);
    // A new filter changes the rows without adding or removing any, so the grid is told.
    accountGrid->tableModel()->reload();
}

void AccountSearch::unfilterChart()
{
    m_dm.chart().setFilter({});
}

void AccountSearch::accountCellColours(int column, bool selected, QColor &background,
                                       QColor &text) const
{
    if (selected)
        text = SearchText;
    else if (column == MastroColumn)
        background = SearchGrey;
    else if (column == ContoColumn)
        background = SearchBlue;
}

void AccountSearch::accountGridKeyDown()
{
    reject();
}

void AccountSearch::accountGridKeyPress()
{
    m_dm.chooseSearchedAccount(forContropartita);
    accept();
}

} // namespace desk::ledger
