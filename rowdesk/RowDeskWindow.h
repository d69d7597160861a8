#pragma once

#include "RowDeskData.h"

#include "runtime/controls/ConfirmLock.h"
#include "runtime/frame/MainFrame.h"
#include "settlement/SettlementHost.h"

#include <QLabel>

class QKeyEvent;

namespace desk::controls {
class DbEdit;
class Edit;
class RecordGrid;
class ExitButton;
} // namespace desk::controls

namespace desk::rowdesk {

// The main window of rowdesk: one column registration at a time, from the ledger reason to the
// posting, with the squaring always in view.
class RowDeskWindow : public suite::MainFrame,
                      public ColumnScreen,
                      public settlement::SettlementHost,
                      public settlement::PostingScreen
{
    Q_OBJECT
public:
    explicit RowDeskWindow(RowDeskData &dm, QWidget *parent = nullptr);
    ~RowDeskWindow() override;

    // RegistrationScreen
    int CashDesk() const override { return agency().cashDesk; }
    // registrationNumberLabel and registrationDateLabel, as the data module lays out a header.
    void ShowRegistration(const QString &number, const QDate &date);
    settlement::SettlementHost *Settlement() override { return this; }

    // ColumnScreen
    void SetReasonPending(bool pending) override { ReasonPending = pending; }
    QString DescriptionText() const override;
    QString ReasonText() const override;

    // SettlementHost
    double ComputeSquaring() override;
    double OperationTotal() const override { return m_operationTotal; }
    double EuroRate() const override { return agency().euroRate; }
    void EnterConfirmMode() override;
    void ShowSquaringText(const QString &text) override;
    int SettlementTop() const override;
    posting::Registration SettledRegistration() override { return m_dm.ReadMovements(); }
    settlement::SettlementTables &Tables() override { return m_dm.settlementTables(); }

    // PostingScreen
    bool GoOnDespiteCash(const posting::CashVerdict &verdict) override;
    posting::SquaringChoice AskSquaring(double squaring) override;
    QString CompensationDescription(const posting::Registration &registration) override;
    // In the status bar; another number than the one shown also beside the header.
    void ShowPostingNotice(const posting::Registration &registration,
                           const posting::PostedRegistration &posted) override;
    bool AccountingLinkOn() const override { return agency().accountingLinkOn; }
    void ClearDisplay() override;

    void EnterEntryMode();
    void ShowSquaring();

    bool ReasonPending = false;
    bool Abandoning = false;
    double Squaring = 0.0;

private:
    void BuildWindow();
    void FormCreate();
    void onCausaleEnter();
    void onCausaleExit();
    bool causaleKeyDown(QKeyEvent *key);
    bool ForwardFunctionKey(controls::DbEdit *box, QKeyEvent *key);
    void onAgentEnter();
    void onAgentExit();
    bool agentKeyDown(QKeyEvent *key);
    void onColonneGridEnter();
    void AmountExit();
    bool colonneGridKeyDown(QKeyEvent *key);
    void AbandonRegistration();
    void RegisterOperation();
    void StorePendingAmounts();
    void Settle();
    void RestoreOrdinaryNumber();
    void RefreshRegistrationNumber();
    bool RegistrationTyped() const;

    RowDeskData &m_dm;
    double m_operationTotal = 0.0;
    bool m_f2On = true;
    bool m_f3On = false;
    bool m_f9On = false;

    QLabel *registrationNumberLabel = nullptr;
    QLabel *registrationDateLabel = nullptr;
    QLabel *postingNoticeLabel = nullptr; // what became of the registration posted before this one
    controls::DbEdit *causaleBox = nullptr;
    QLabel *causaleHint = nullptr;
    controls::Edit *causaleDescriptionBox = nullptr;
    QLabel *squaringLabel = nullptr;
    controls::DbEdit *operationDescriptionBox = nullptr;
    controls::DbEdit *agentBox = nullptr;
    QLabel *agentSearchHint = nullptr;
    controls::Edit *agentNameBox = nullptr;
    controls::RecordGrid *colonneGrid = nullptr;
    controls::DbEdit *entryAmountBox = nullptr;
    controls::DbEdit *exitAmountBox = nullptr;
    QLabel *operationTotalLabel = nullptr;
    controls::Edit *confirmFocusBox = nullptr;
    QLabel *Legenda = nullptr;
    QWidget *headerPanel = nullptr; // the header panel; the settlement window opens below it

    controls::ConfirmLock m_confirmLock; // the header and the columns while confirming
};

} // namespace desk::rowdesk
