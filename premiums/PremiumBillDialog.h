#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class DateEdit;
class DbEdit;
class RecordGrid;
} // namespace desk::controls

namespace desk::premiums {

class PremiumBillHost;

// The premium bills of one policy ("TITOLI"): branch, bill number, due date, amount with its late
// fee, outcome and column of each bill. It ends only with F2 (the bills are kept) or ESC (every
// bill of the policy is thrown away); no message is shown: an incomplete bill simply keeps the
// window open. The result is the content of the host's bill table.
class PremiumBillDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PremiumBillDialog(PremiumBillHost &host, QWidget *parent = nullptr);
    ~PremiumBillDialog() override;

    // Only F2 and ESC close the window.
    void reject() override {}

    bool abandoning = false;

private:
    void buildGrid();
    void openWorkTables();
    void onBillGridEnter();
    bool billGridKeyDown(QKeyEvent *key);
    bool policyKeyPress(controls::DbEdit &box, QKeyEvent *key);
    void onBranchExit();
    void onQuietanzaExit();
    void onDueDateEnter();
    void onDueDateExit();
    void onLateFeeEnter();
    void onLateFeeExit();
    void onOutcomeEnter();
    void onOutcomeExit();
    bool outcomeKeyPress(QKeyEvent *key);
    void finish();
    void abandon();

    PremiumBillHost &m_host;
    // The late fee is out of the amount from entering its box until it is added back, once.
    bool m_lateFeeOut = false;

    controls::RecordGrid *billGrid;
    controls::DbEdit *policyBox;
    controls::DbEdit *branchBox;
    controls::DbEdit *quietanzaBox;
    controls::DateEdit *dueDateBox;
    controls::DbEdit *premiumBox;
    controls::DbEdit *lateFeeBox;
    controls::DbEdit *outcomeBox;
    controls::DbEdit *colonnaBox;
    controls::DbEdit *ipNumberBox;
    QLabel *legend;
    QLabel *outcomeHint;
};

} // namespace desk::premiums
