#include "URPCN.h"

#include "SearchGrid.h"
#include "UDMCoge.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace desk::ledger {

using controls::GridColumn;

namespace {
enum Column { MastroColumn, ContoColumn };
} // namespace

TFrmRPCN::TFrmRPCN(TDmCoge &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm),
      GrigliaPCN(new controls::DataGrid(this))
{
    setWindowTitle(QStringLiteral("Ricerca Codici Piano Conti") + QString(23, QLatin1Char(' ')) +
                   QStringLiteral("(INVIO Conferma - ESC Abbandona)"));
    resize(544, 276);
    move(200, 0);

    GrigliaPCN->setObjectName(QStringLiteral("GrigliaPCN"));
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    GrigliaPCN->setTable(
        &m_dm.TbPianoConti,
        {GridColumn{QStringLiteral("Mastro"), QStringLiteral("Mastro"), 35,
                    Qt::AlignRight | Qt::AlignVCenter, left},
         GridColumn{QStringLiteral("Conto"), QStringLiteral("Conto"), 0, left, left},
         GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 376, left, left},
         GridColumn{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 26, Qt::AlignCenter, left}});
    GrigliaPCN->setCellColors(
        [this](int, int column, bool selected, QColor &background, QColor &text) {
            GrigliaPCNGetCellParams(column, selected, background, text);
        });
    setUpSearchGrid(GrigliaPCN);
    connect(GrigliaPCN, &controls::DataGrid::escapePressed, this, &TFrmRPCN::GrigliaPCNKeyDown);
    connect(GrigliaPCN, &controls::DataGrid::chosen, this, &TFrmRPCN::GrigliaPCNKeyPress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GrigliaPCN);
}

void TFrmRPCN::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmRPCN::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFrmRPCN::FormShow()
{
    m_dm.TbPianoConti.setFilter(AccountFilter);
    // A new filter changes the rows without adding or removing any, so the grid is told.
    GrigliaPCN->tableModel()->reload();
}

void TFrmRPCN::FormClose()
{
    m_dm.TbPianoConti.setFilter({});
}

void TFrmRPCN::GrigliaPCNGetCellParams(int column, bool selected, QColor &background,
                                       QColor &text) const
{
    if (selected)
        text = SearchText;
    else if (column == MastroColumn)
        background = SearchGrey;
    else if (column == ContoColumn)
        background = SearchBlue;
}

void TFrmRPCN::GrigliaPCNKeyDown()
{
    reject();
}

void TFrmRPCN::GrigliaPCNKeyPress()
{
    const QString account = m_dm.TbPianoConti.fieldByName(QStringLiteral("Mastro")).asString() +
                            m_dm.TbPianoConti.fieldByName(QStringLiteral("Conto")).asString();
    m_dm.TbCogeTmp.setValue(
        ForContropartita ? QStringLiteral("Contropartita") : QStringLiteral("Conto"), account);
    accept();
}

} // namespace desk::ledger
