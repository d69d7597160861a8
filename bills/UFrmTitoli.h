#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class DateEdit;
class DbEdit;
class RecordGrid;
} // namespace desk::controls

namespace desk::bills {

class PremiumBillHost;

// The premium bills of one policy ("TITOLI"): branch, bill number, due date, amount with its late
// fee, outcome and column of each bill. It ends only with F2 (the bills are kept) or ESC (every
// bill of the policy is thrown away); no message is shown: an incomplete bill simply keeps the
// window open. The result is the content of the host's bill table.
class TFrmTitoli : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTitoli(PremiumBillHost &host, QWidget *parent = nullptr);
    ~TFrmTitoli() override;

    // Only F2 and ESC close the window.
    void reject() override {}

    bool Abandoning = false;

private:
    void BuildGrid();
    void FormCreate();
    void GrigliaPolizzeEnter();
    bool GrigliaPolizzeKeyDown(QKeyEvent *key);
    bool DBEditN3KeyPress(controls::DbEdit &box, QKeyEvent *key);
    void DBEditN6Exit();
    void DBEditN1Exit();
    void DBDateEdit1Enter();
    void DBDateEdit1Exit();
    void DBEditN2Enter();
    void DBEditN2Exit();
    void DBEditN4Enter();
    void DBEditN4Exit();
    bool DBEditN4KeyPress(QKeyEvent *key);
    void Finish();
    void Abandon();

    PremiumBillHost &m_host;
    // The late fee is out of the amount from entering its box until it is added back, once.
    bool m_lateFeeOut = false;

    controls::RecordGrid *GrigliaPolizze;
    controls::DbEdit *DBEditN3;
    controls::DbEdit *DBEditN6;
    controls::DbEdit *DBEditN1;
    controls::DateEdit *DBDateEdit1;
    controls::DbEdit *DBEditN7;
    controls::DbEdit *DBEditN2;
    controls::DbEdit *DBEditN4;
    controls::DbEdit *DBEditN5;
    controls::DbEdit *DBEditN8;
    QLabel *Legenda;
    QLabel *stesito;
};

} // namespace desk::bills
