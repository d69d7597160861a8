/*
 * Lists the bank account register in a modal grid so that one account can be picked for the
 * transfer row. The caller opens bankAccounts beforehand; the grid works on that same table, so
 * its current record is the choice, and the transfer dialog copies it. Whichever way the dialog
 * finishes, the table is closed.
 */
#include "UFrmRicercaCCBancari.h"

#include "SettlementHost.h"
#include "UFrmGCF.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/store/Table.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace desk::settlement {

using controls::GridColumn;

TFrmRicercaCCBancari::TFrmRicercaCCBancari(SettlementHost &host,
                                                             TFrmGCF &transfer)
    : QDialog(&transfer), m_host(host), m_transfer(transfer)
{
    // The run of blanks pushes the key hint towards the right of the title bar.
    setWindowTitle(QStringLiteral("Ricerca Conti Correnti Bancari") +
                   QString(86, QLatin1Char(' ')) +
                   QStringLiteral("(INVIO Conferma - ESC Abbandona)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setGeometry(1, 95, 799, 429);

    DBGrid1 = new controls::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // ABI and CAB have width 0 here, but TakeAccount reads them from the table, not from the grid.
    DBGrid1->setTable(
        &m_host.Tables().bankAccounts,
        {GridColumn{QStringLiteral("NumeroCC"), QStringLiteral("Numero C/C"), 145, centre, centre},
         GridColumn{QStringLiteral("Abi"), QStringLiteral("ABI"), 0, centre, centre},
         GridColumn{QStringLiteral("Cab"), QStringLiteral("CAB"), 0, centre, centre},
         GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 448, left,
                    centre},
         GridColumn{QStringLiteral("Ragioneria"), QStringLiteral("Rag."), 23, centre, centre}});
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setTabKeyNavigation(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);

    connect(DBGrid1, &controls::DataGrid::chosen, this, &TFrmRicercaCCBancari::Pick);
    connect(DBGrid1, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    // QDialog emits finished after accept and reject alike, so picking and abandoning both close
    // the register.
    connect(this, &QDialog::finished, this, [this] { m_host.Tables().bankAccounts.close(); });
}

void TFrmRicercaCCBancari::Pick()
{
    if (m_host.Tables().bankAccounts.recNo() < 1)
        return; // an empty register has nothing to pick
    // The copy has to come before accept, which closes the table through finished.
    m_transfer.TakeAccount();
    accept();
}

} // namespace desk::settlement
