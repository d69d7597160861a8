#pragma once

#include "ChequeReader.h"
#include "SlipListDialog.h"

#include "runtime/store/Table.h"

#include <QTimer>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class DateEdit;
class DbEdit;
} // namespace desk::controls

namespace desk::settlement {

class SettlementHost;
class FinancialTransferDialog;

// The cheque list ("Distinta Assegni"): one row of the cheque work table per cheque, each new
// row prefilled with what is still to be settled; the cheques' sums become the drawer's cheque
// amounts. With a cheque reader the cheque number, ABI and CAB are read instead of typed. It
// ends only with F2 (cheques kept) or ESC (every cheque of the registration deleted; while a
// cheque is being read ESC cancels the reading).
class ChequeListDialog : public SlipListDialog
{
    Q_OBJECT
public:
    ChequeListDialog(SettlementHost &host, FinancialTransferDialog &transfer);
    ~ChequeListDialog() override;

    // Entry: the amount still to be settled, in Euro. Returns when the list has closed.
    void showChequeList(double remaining);

private:
    // The blinking warning that the cheques exceed the operation.
    void showOverpayment(bool shown);
    // Amount still to be settled, in Euro, as the cheques' rules keep it.
    double m_remaining() const;

    void buildGrid();
    void showAbiHelp();

    bool listKeyDown(const QKeyEvent &key) override;
    void editSlip() override;
    void completeTyping() override;
    void keepSlips() override;
    void dropSlips() override;

    void onAmountEuroExit();
    void onAmountLireExit();
    void onPaymentTypeExit();
    void onChequeDateExit();
    void dateCompleted(bool back);
    void onAbiExit();

    // The reader link: one cheque per opening of the port.
    void startReading();
    void parseReaderRecord(const ReaderFields &fields);
    void cancelReading();

    SettlementHost &m_host;
    FinancialTransferDialog &m_transfer;
    bool abandoning = false;
    bool shiftHeld = false;
    bool readerEnabled = false;
    bool reading = false;
    int m_port = 0;
    QString savedWarning;

    store::Table agencyTable;
    QTimer blinkTimer;
    ChequeReader chequeReader;

    controls::DbEdit *amountEuroBox;
    controls::DbEdit *amountLireBox;
    controls::DbEdit *paymentTypeBox;
    controls::DateEdit *chequeDateBox;
    controls::DbEdit *abiBox;
    controls::DbEdit *bankNameBox;
    controls::DbEdit *chequeNumberBox;
    controls::DbEdit *cabBox;
    controls::DbEdit *branchNameBox;
    QLabel *overpaymentWarning;
};

} // namespace desk::settlement
