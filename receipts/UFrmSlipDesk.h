#pragma once

#include "UDmQuietanze.h"

#include "runtime/store/Query.h"
#include "runtime/suite/MainFrame.h"
#include "settlement/SettlementHost.h"

#include <QLabel>

class QKeyEvent;

namespace desk::controls {
class DateEdit;
class DbEdit;
class Edit;
class RecordGrid;
} // namespace desk::controls

namespace desk::receipts {

// The main window of slipdesk: one registration of premium bills at a time, from the ledger
// reason and the collection date through the policies paid (their bills typed in the premium-bill
// window) to the settlement and the posting.
class TFrmSlipDesk : public suite::MainFrame,
                     public ReceiptScreen,
                     public settlement::SettlementHost
{
    Q_OBJECT
public:
    explicit TFrmSlipDesk(TDmQuietanze &dm, QWidget *parent = nullptr);
    ~TFrmSlipDesk() override;

    // ReceiptScreen
    int CashDesk() const override { return m_cashDesk; }
    bool AccountingLinkOn() const override { return m_accountingLinkOn; }
    double LastSquaring() const override { return Squaring; }
    bool IsListClosed() const override { return ListClosed; }
    bool IsModifyingRow() const override { return ModifyingRow; }
    void ShowRegistration(const QString &number, const QDate &date) override;
    QString NumberText() const override;
    QDate DateShown() const override;
    QDate CollectionDate() const override;
    void FocusPolicyNumber() override;
    void ShowBillTotals(const QString &count, const QString &total) override;
    void ClearDisplay() override;
    void ShowPostingNotice(const QString &text) override { ShowNotice(text); }
    QWidget *Window() override { return this; }
    settlement::SettlementHost &Host() override { return *this; }

    // SettlementHost
    double ComputeSquaring() override;
    double OperationTotal() const override { return m_dm.RegistrationTotal; }
    double EuroRate() const override { return m_euroRate; }
    void EnterConfirmMode() override;
    void ShowSquaringText(const QString &text) override;
    int SettlementTop() const override;
    bool ChequesLireTracksShift() const override { return true; }
    store::Table &HeaderTable() override { return m_dm.TbMovimentiTmp; }
    store::Table &DrawerTable() override { return m_dm.CassettoTmp; }
    store::Table &TransferTable() override { return m_dm.TbFinanziarioTmp; }
    store::Table &ChequeTable() override { return m_dm.TbAssegniTmp; }
    store::Table &BankAccounts() override { return m_dm.TbBanche; }
    store::Table &BankRegister() override { return m_dm.TbAbi; }

    void EnterEntryMode();
    void RegisterOperation();

    double Squaring = 0.0;
    bool ListClosed = false;
    bool ModifyingRow = false;
    QString LastDescription;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void FormCreate();
    void DbCMEnter();
    void DbCMExit();
    bool DbCMKeyDown(QKeyEvent *key);
    void OpenReasonLookup();
    void datatitoliEnter();
    void datatitoliExit();
    void GrigliaPolizzeEnter();
    void DBEditN3Enter();
    void DBEditN3Exit();
    bool DBEditN6KeyPress(QKeyEvent *key);
    bool GrigliaPolizzeKeyDown(QKeyEvent *key);
    void AbandonRegistration();
    void DeletePolicy();
    void ModifyPolicy();
    void CloseList();

    TDmQuietanze &m_dm;
    int m_cashDesk = 0;
    double m_euroRate = 0.0;
    bool m_accountingLinkOn = false;
    bool m_entryMode = true;

    QWidget *Panel2 = nullptr; // the header panel; the settlement window opens below it
    QLabel *LbNumero = nullptr;
    QLabel *LbData = nullptr;
    controls::DbEdit *DbCM = nullptr;
    controls::Edit *edCM = nullptr;
    QLabel *htCausale = nullptr;
    QLabel *edSquadratura = nullptr;
    controls::DateEdit *datatitoli = nullptr;
    controls::RecordGrid *GrigliaPolizze = nullptr;
    controls::DbEdit *DBEditN3 = nullptr;
    controls::DbEdit *DBEditN6 = nullptr;
    controls::DbEdit *DBEditN7 = nullptr;
    QLabel *stquante = nullptr;
    QLabel *stTotale = nullptr;
    controls::Edit *TF8 = nullptr;
    QLabel *Legenda = nullptr;

    store::Query QtitTmp;
    store::Query QTitaTmp;
    store::Query QSFinTmp;
    store::Query QSCasTmp;
};

} // namespace desk::receipts
