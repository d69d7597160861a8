#pragma once

#include "ChequeReader.h"
#include "GuardedDialog.h"

#include "runtime/store/Table.h"

#include <QTimer>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class DateEdit;
class DbEdit;
class RecordGrid;
} // namespace desk::controls

namespace desk::settlement {

class SettlementHost;
class FinancialTransferDialog;

// The cheque list ("Distinta Assegni"): one row of the cheque work table per cheque, each new
// row prefilled with what is still to be settled; the cheques' sums become the drawer's cheque
// amounts. With a cheque reader the cheque number, ABI and CAB are read instead of typed. It
// ends only with F2 (cheques kept) or ESC (every cheque of the registration deleted).
class ChequeListDialog : public GuardedDialog
{
    Q_OBJECT
public:
    ChequeListDialog(SettlementHost &host, FinancialTransferDialog &transfer);
    ~ChequeListDialog() override;

    // Entry: the amount still to be settled, in Euro. Returns when the list has closed.
    void ShowChequeList(double remaining);

private:
    // The blinking warning that the cheques exceed the operation.
    void ShowOverpayment(bool shown);
    // Amount still to be settled, in Euro, as the cheques' rules keep it.
    double Remaining() const;

    void buildGrid();
    controls::DbEdit *box(controls::DbEdit *edit, const char *name, const QString &field,
                          const QRect &place);
    void help(QWidget *box, const QString &text);
    void ShowAbiHelp();

    void onChequeGridEnter();
    void onAmountEuroExit();
    void onAmountLireExit();
    void onPaymentTypeExit();
    void onChequeDateExit();
    void DateCompleted(bool back);
    void onAbiExit();
    bool chequeGridKeyDown(const QKeyEvent &key);
    void EndList();
    void AbandonList();

    // The reader link: one cheque per opening of the port.
    void StartReading();
    void ParseReaderRecord(const ReaderFields &fields);
    void CancelReading();

    SettlementHost &m_host;
    FinancialTransferDialog &m_transfer;
    bool Abandoning = false;
    bool ShiftHeld = false;
    bool ReaderEnabled = false;
    bool Reading = false;
    int m_port = 0;
    QString SavedWarning;

    store::Table agencyTable;
    QTimer blinkTimer;
    ChequeReader chequeReader;

    controls::RecordGrid *chequeGrid;
    controls::DbEdit *amountEuroBox;
    controls::DbEdit *amountLireBox;
    controls::DbEdit *paymentTypeBox;
    controls::DateEdit *chequeDateBox;
    controls::DbEdit *abiBox;
    controls::DbEdit *bankNameBox;
    controls::DbEdit *chequeNumberBox;
    controls::DbEdit *cabBox;
    controls::DbEdit *branchNameBox;
    QLabel *Legenda;
    QLabel *overpaymentWarning;
};

} // namespace desk::settlement
