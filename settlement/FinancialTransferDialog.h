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
// the agency's bank accounts. It writes the drawer, cheque and transfer work tables of the
// host; the squaring it shows is the host's. It ends only with F2 in the bank grid (results
// kept, the host goes to its confirmation step) or ESC (drawer and transfers emptied).
class FinancialTransferDialog : public GuardedDialog
{
    Q_OBJECT
public:
    explicit FinancialTransferDialog(SettlementHost &host, QWidget *parent = nullptr);
    ~FinancialTransferDialog() override;

    // Entry: the cash desk and Ragioneria as text, the caller's squaring and its total as the
    // caller shows it. Returns when the window has closed.
    void ShowSettlement(const QString &cassa, const QString &ragioneria, double squaringNow,
                        const QString &totalText);

    void RefreshSquaring();

    // Copies the bank account under the accounts table's cursor into the current transfer row
    // and moves on to its value date.
    void TakeAccount();
    // The cheque flag, as the cheque list leaves it.
    void SetChequeFlag(const QString &flag);
    // Where the cheque list is placed: under the operation total.
    int TotalLabelTop() const;

    // Lire per Euro, copied from the host when the window is shown.
    double EuroRate = 0.0;
    double OperationTotal = 0.0;
    double Squaring = 0.0;

private:
    void buildDrawer();
    void buildBankGrid();
    controls::DbEdit *amountBox(const QString &field, int tag, int left, int top);

    void ShowFieldHelp(int tag);
    void onDrawerBoxEnter(int tag);
    void onDrawerBoxExit();
    void onChequesLireExit();
    void ReadyBankGrid();
    bool drawerBoxKeyDown(QKeyEvent &key);
    bool chequesLireKeyDown(QKeyEvent &key);
    void chequesLireKeyUp();
    void onChequeListQuestionEnter();
    void onChequeListQuestionExit();
    void OpenChequeList();
    void onBankGridEnter();
    void onAccountNumberEnter();
    void onAccountMatchEnter();
    void ShowAccountLookup();
    void FocusAccountWhenEmpty();
    void CompleteDateBox(controls::DateEdit *box);
    bool bankGridKeyDown(QKeyEvent &key);

    void EndTransfers();
    void BackToDrawer();
    void Abandon();
    void PostHeader();

    SettlementHost &m_host;
    bool InBankGrid = false;
    bool HadCheques = false;
    // Shift alone held in the cheques-Lire box (when the host asks for it): leaving the box
    // backwards does not go on to the bank grid.
    bool ShiftHeld = false;
    const QString DrawerKeys;
    const QString BankKeys;

    QLineEdit *cashDeskDisplay;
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
    QLabel *Legenda;
    QLabel *Funzioni;
};

} // namespace desk::settlement
