#include "LedgerReasonSearch.h"

#include "LedgerEntryData.h"
#include "SearchGrid.h"

#include <QVBoxLayout>

namespace desk::ledger {

using controls::GridColumn;

LedgerReasonSearch::LedgerReasonSearch(LedgerEntryData &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm),
      reasonGrid(new controls::DataGrid(this))
{
    setWindowTitle(QStringLiteral("Ricerca Causali Coge") + QString(23, QLatin1Char(' ')) +
                   QStringLiteral("(INVIO Conferma - ESC Abbandona)"));
    resize(704, 343);
    move(56, 0);

    reasonGrid->setObjectName(QStringLiteral("reasonGrid"));
    const auto centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    reasonGrid->setTable(
        &m_dm.reasonSearch(),
        {GridColumn{QStringLiteral("Codice"), QStringLiteral("Cod."), 47, left, centre},
         GridColumn{QStringLiteral("Classe"), QStringLiteral("Cl."), 21, centre, centre},
         GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione causale"), 240, left,
                    left},
         GridColumn{QStringLiteral("DaAv1"), QStringLiteral("D/A"), 23, centre, centre},
         GridColumn{QStringLiteral("Conto1"), QStringLiteral("Part./CtrPart."), 74, left, left},
         GridColumn{QStringLiteral("DsConto"), QStringLiteral("Descrizione conto"), 252, left,
                    left}});
    reasonGrid->setCellColors(
        [this](int recNo, int, bool selected, QColor &background, QColor &text) {
            reasonCellColours(recNo, selected, background, text);
        });
    setUpSearchGrid(reasonGrid);
    connect(reasonGrid, &controls::DataGrid::escapePressed, this,
            &LedgerReasonSearch::reasonGridKeyDown);
    connect(reasonGrid, &controls::DataGrid::chosen, this, &LedgerReasonSearch::reasonGridKeyPress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reasonGrid);
}

void LedgerReasonSearch::reasonCellColours(int recNo, bool selected, QColor &background,
                                           QColor &text) const
{
    if (selected) {
        text = SearchText;
        return;
    }
    background = recNo % 4 == 0 || (recNo + 1) % 4 == 0 ? SearchBlue : SearchGrey;
}

void LedgerReasonSearch::reasonGridKeyDown()
{
    reject();
}

void LedgerReasonSearch::reasonGridKeyPress()
{
    m_dm.chooseSearchedReason();
    accept();
}

} // namespace desk::ledger
