#include "BankAccountSearch.h"

#include "FinancialTransferDialog.h"
#include "SettlementHost.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/store/Table.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace desk::settlement {

using controls::GridColumn;

BankAccountSearch::BankAccountSearch(SettlementHost &host, FinancialTransferDialog &transfer)
    : QDialog(&transfer), m_host(host), m_transfer(transfer)
{
    setWindowTitle(QStringLiteral("Ricerca Conti Correnti Bancari") +
                   QString(86, QLatin1Char(' ')) +
                   QStringLiteral("(INVIO Conferma - ESC Abbandona)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setGeometry(1, 95, 799, 429);

    accountGrid = new controls::DataGrid(this);
    accountGrid->setObjectName(QStringLiteral("accountGrid"));
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    accountGrid->setTable(
        &m_host.tables().bankAccounts(),
        {GridColumn{QStringLiteral("NumeroCC"), QStringLiteral("Numero C/C"), 145, centre, centre},
         GridColumn{QStringLiteral("Abi"), QStringLiteral("ABI"), 0, centre, centre},
         GridColumn{QStringLiteral("Cab"), QStringLiteral("CAB"), 0, centre, centre},
         GridColumn{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 448, left,
                    centre},
         GridColumn{QStringLiteral("Ragioneria"), QStringLiteral("Rag."), 23, centre, centre}});
    accountGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    accountGrid->setTabKeyNavigation(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accountGrid);

    connect(accountGrid, &controls::DataGrid::chosen, this, &BankAccountSearch::pick);
    connect(accountGrid, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { m_host.tables().bankAccounts().close(); });
}

void BankAccountSearch::pick()
{
    if (m_host.tables().bankAccounts().recNo() < 1)
        return; // an empty register has nothing to pick
    m_transfer.takeAccount();
    accept();
}

} // namespace desk::settlement
