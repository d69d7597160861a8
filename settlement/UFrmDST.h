#pragma once

#include "ChequeReader.h"
#include "GuardedDialog.h"

#include "runtime/store/Query.h"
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
class TFrmGCF;

// The cheque list ("Distinta Assegni"): one row of the cheque work table per cheque, each new
// row prefilled with what is still to be settled; the cheques' sums become the drawer's cheque
// amounts. With a cheque reader the cheque number, ABI and CAB are read instead of typed. It
// ends only with F2 (cheques kept) or ESC (every cheque of the registration deleted).
class TFrmDSTdaColonne : public GuardedDialog
{
    Q_OBJECT
public:
    TFrmDSTdaColonne(SettlementHost &host, TFrmGCF &transfer);
    ~TFrmDSTdaColonne() override;

    // The open list, for the row rules of the cheque work table; null when none is open.
    static TFrmDSTdaColonne *Current();

    // Entry: the amount still to be settled, in Euro. Returns when the list has closed.
    void ShowChequeList(double remaining);

    // The drawer's cheque amounts become the sums of the cheque rows.
    void UpdateChequeTotals();
    // The blinking warning that the cheques exceed the operation.
    void ShowOverpayment(bool shown);

    // Amount still to be settled, in Euro.
    double Remaining = 0.0;

private:
    void buildGrid();
    controls::DbEdit *box(controls::DbEdit *edit, const char *name, const QString &field,
                          const QRect &place);
    void help(QWidget *box, const QString &text);
    void ShowAbiHelp();

    void GrigliaPGMEnter();
    void DBEditN5Exit();
    void DBEditN3Exit();
    void dbTipoExit();
    void DBDateEdit1Exit();
    void DateCompleted(bool back);
    void DBEditN2Exit();
    bool GrigliaPGMKeyDown(const QKeyEvent &key);
    void EndList();
    void AbandonList();

    // The reader link: one cheque per opening of the port.
    void StartReading();
    void ParseReaderRecord(const ReaderFields &fields);
    void CancelReading();

    SettlementHost &m_host;
    TFrmGCF &m_transfer;
    bool Abandoning = false;
    bool ShiftHeld = false;
    bool ReaderEnabled = false;
    bool Reading = false;
    int m_port = 0;
    QString SavedWarning;

    store::Table TbAgenzia;
    store::Query QAssegniTmp;
    QTimer Timer1;
    ChequeReader lacom;

    controls::RecordGrid *GrigliaPGM;
    controls::DbEdit *DBEditN5;
    controls::DbEdit *DBEditN3;
    controls::DbEdit *dbTipo;
    controls::DateEdit *DBDateEdit1;
    controls::DbEdit *DBEditN2;
    controls::DbEdit *DBEditN4;
    controls::DbEdit *DBEditN6;
    controls::DbEdit *DBEditN7;
    controls::DbEdit *DBEditN8;
    QLabel *Legenda;
    QLabel *stAttenzione;
};

} // namespace desk::settlement
