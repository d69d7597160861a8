#pragma once

#include "PaymentTerminal.h"
#include "SlipListDialog.h"

class QKeyEvent;

namespace desk::controls {
class DbEdit;
} // namespace desk::controls

namespace desk::settlement {

class CardWork;
class SettlementHost;

// The card list ("Elenco Carte"): one row of the card work table per card payment, as its slip
// gives it (amount, circuit, terminal, the terminal's operation number and approval code, the
// card's last four digits); each new row prefilled with what is still to be settled on the desk's
// terminal. The cards' sum becomes the drawer's card total. Each card is taken through the
// terminal, here the typed-slip terminal: what the operator typed is the terminal's answer. It
// ends, like the cheque list, only with F2 (cards kept) or ESC (every card of the registration
// deleted).
class CardListDialog : public SlipListDialog
{
    Q_OBJECT
public:
    CardListDialog(SettlementHost &host, FinancialTransferDialog &transfer);
    ~CardListDialog() override;

    // Entry, at the cash desk given; returns when the list has closed.
    void showCardList(int desk);

private:
    void buildGrid();

    bool listKeyDown(const QKeyEvent &key) override;
    void editSlip() override;
    void keepSlips() override;
    void dropSlips() override;

    void onCircuitExit();
    void onTerminalExit();
    void showCircuitLookup();

    SettlementHost &m_host;
    CardWork &m_work;
    TypedSlipTerminal m_terminal;

    controls::DbEdit *amountBox;
    controls::DbEdit *circuitBox;
    controls::DbEdit *terminalBox;
    controls::DbEdit *operationBox;
    controls::DbEdit *approvalBox;
    controls::DbEdit *lastDigitsBox;
};

} // namespace desk::settlement
