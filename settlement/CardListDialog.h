#pragma once

#include "GuardedDialog.h"
#include "PaymentTerminal.h"

class QKeyEvent;
class QLabel;

namespace desk::store {
class Table;
}

namespace desk::controls {
class DbEdit;
class RecordGrid;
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
class CardListDialog : public GuardedDialog
{
    Q_OBJECT
public:
    CardListDialog(SettlementHost &host, CardWork &work, QWidget &transfer, int top);
    ~CardListDialog() override;

    // Entry; returns when the list has closed.
    void showCardList();

    // Whether the list was left with ESC.
    bool abandoned() const { return m_abandoned; }

private:
    void buildGrid();
    controls::DbEdit *box(controls::DbEdit *edit, const char *name, const QString &field,
                          const QRect &place);
    void help(QWidget *box, const QString &text);

    void onCircuitExit();
    void onTerminalExit();
    void showCircuitLookup();
    bool cardGridKeyDown(const QKeyEvent &key);
    bool takeCard(store::Table &cards);
    void afterCardStored(store::Table &cards);
    void endList();
    void abandonList();

    SettlementHost &m_host;
    CardWork &m_work;
    TypedSlipTerminal m_terminal;
    bool m_abandoned = false;

    controls::RecordGrid *cardGrid;
    controls::DbEdit *amountBox;
    controls::DbEdit *circuitBox;
    controls::DbEdit *terminalBox;
    controls::DbEdit *operationBox;
    controls::DbEdit *approvalBox;
    controls::DbEdit *lastDigitsBox;
    QLabel *Legenda;
};

} // namespace desk::settlement
