#pragma once

#include "GuardedDialog.h"

class QKeyEvent;
class QLabel;
class QLineEdit;

namespace desk::controls {
class DateEdit;
class DbEdit;
class Edit;
class RecordGrid;
} // namespace desk::controls

namespace desk::settlement {

class SettlementHost;

// The financial transfer window ("GiroConto Finanziario"): how the registration being composed
// is settled, as cash in Euro and Lire, cheques (itemised in the cheque list) and transfers to
// the agency's bank accounts, card payments (itemised in the card list). It writes the drawer,
// cheque and transfer work tables of the host; the squaring it shows is the host's. It ends only
// with F2 in the bank grid (results kept, the host goes to its confirmation step) or ESC (drawer
// and transfers emptied).
class FinancialTransferDialog : public GuardedDialog
{
    Q_OBJECT
public:
    explicit FinancialTransferDialog(SettlementHost &host, QWidget *parent = nullptr);
    ~FinancialTransferDialog() override;

    // Entry: the cash desk and Ragioneria as text, the caller's squaring and its total as the
    // caller shows it. Returns when the window has closed.
    void showSettlement(const QString &desk, const QString &ragioneria, double squaringNow,
                        const QString &totalText);

    void refreshSquaring();

    // Copies the bank account under the accounts table's cursor into the current transfer row
    // and moves on to its value date.
    void takeAccount();
    // The cheque flag, as the cheque list leaves it.
    void setChequeFlag(const QString &flag);
    // Where the cheque list is placed: under the operation total.
    int totalLabelTop() const;

    // Lire per Euro, copied from the host when the window is shown.
    double euroRate = 0.0;
    double operationTotal = 0.0;
    double shownSquaring = 0.0;

private:
    void buildDrawer();
    void buildBankGrid();
    controls::DbEdit *amountBox(const QString &field, int tag, int left, int top);
    // The S/N flag that opens a list (the cheques', the cards').
    controls::Edit *listQuestionBox(const char *name, int left, int top);

    void showFieldHelp(int tag);
    void onDrawerBoxEnter(int tag);
    void onDrawerBoxExit();
    void onChequesLireExit();
    void readyBankGrid();
    bool drawerBoxKeyDown(QKeyEvent &key);
    bool chequesLireKeyDown(QKeyEvent &key);
    void chequesLireKeyUp();
    void onChequeListQuestionEnter();
    void onChequeListQuestionExit();
    void openChequeList();
    void onBankGridEnter();
    void onAccountNumberEnter();
    void onAccountMatchEnter();
    void showAccountLookup();
    void focusAccountWhenEmpty();
    void completeDateBox(controls::DateEdit *box);
    bool bankGridKeyDown(QKeyEvent &key);

    // The card line (FinancialTransferCards.cpp): its flag opens the card list, as the cheque
    // flag opens the cheque list; the card total follows the list.
    void buildCardLine();
    void onCardListQuestionEnter();
    void onCardListQuestionExit();
    void openCardList();
    void enterCardLine();
    void setCardFlag();

    void endTransfers();
    void backToDrawer();
    void abandon();
    void postHeader();

    SettlementHost &m_host;
    bool inBankGrid = false;
    bool m_hadCheques = false;
    // Shift alone held in the cheques-Lire box (when the host asks for it): leaving the box
    // backwards does not go on to the bank grid.
    bool shiftHeld = false;
    const QString drawerKeys;
    const QString bankKeys;

    bool hadCards = false;
    controls::Edit *cardListQuestionBox;
    controls::DbEdit *cardsEuroBox;
    QLineEdit *deskDisplay;
    QLineEdit *ragioneriaDisplay;
    controls::DbEdit *cashEuroBox;
    controls::DbEdit *cashLireBox;
    controls::Edit *chequeListQuestionBox;
    controls::DbEdit *chequesEuroBox;
    controls::DbEdit *chequesLireBox;
    QLabel *colonneTotalLabel;
    QLineEdit *colonneTotalDisplay;
    QLineEdit *squaringDisplay;
    QLineEdit *settledTotalDisplay;
    controls::RecordGrid *bankGrid;
    controls::DbEdit *accountNumberBox;
    controls::DbEdit *ragioneriaBox;
    controls::DbEdit *abiCabBox;
    controls::DateEdit *valueDateBox;
    controls::DateEdit *statementDateBox;
    controls::DbEdit *transferAmountBox;
    QLabel *accountSearchHint;
    QLabel *legend;
    QLabel *funzioni;
};

} // namespace desk::settlement
