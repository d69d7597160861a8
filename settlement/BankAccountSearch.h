#pragma once

#include <QDialog>

namespace desk::controls {
class DataGrid;
}

namespace desk::settlement {

class SettlementHost;
class FinancialTransferDialog;

// The agency's bank accounts, to pick one for the transfer row being typed in the financial
// transfer window: Enter or a double click picks, ESC leaves the row as it was. Opened with the
// accounts table open; the table is closed when the window closes.
class BankAccountSearch : public QDialog
{
    Q_OBJECT
public:
    BankAccountSearch(SettlementHost &host, FinancialTransferDialog &transfer);

private:
    void pick();

    SettlementHost &m_host;
    FinancialTransferDialog &m_transfer;
    controls::DataGrid *accountGrid;
};

} // namespace desk::settlement
