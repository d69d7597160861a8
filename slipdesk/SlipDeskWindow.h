#pragma once

#include "SlipDeskData.h"

#include "premiums/PremiumCollectionFrame.h"
#include "settlement/SettlementHost.h"

#include <QLabel>

class QKeyEvent;

namespace desk::slipdesk {

// The main window of slipdesk: one registration of premium bills at a time, from the ledger
// reason and the collection date through the policies paid (their bills typed in the premium-bill
// window) to the settlement and the posting.
class SlipDeskWindow : public premiums::PremiumCollectionFrame, public settlement::SettlementHost
{
    Q_OBJECT
public:
    explicit SlipDeskWindow(SlipDeskData &dm, QWidget *parent = nullptr);
    ~SlipDeskWindow() override;

    // RegistrationScreen
    settlement::SettlementHost *Settlement() override { return this; }

    // SettlementHost
    double ComputeSquaring() override { return PremiumCollectionFrame::ComputeSquaring(); }
    double OperationTotal() const override { return m_dm.RegistrationTotal; }
    double EuroRate() const override { return agency().euroRate; }
    void EnterConfirmMode() override;
    void ShowSquaringText(const QString &text) override;
    int SettlementTop() const override;
    bool ChequesLireTracksShift() const override { return true; }
    posting::Registration SettledRegistration() override { return m_dm.ReadMovements(); }
    settlement::SettlementTables &Tables() override { return m_dm.settlementTables(); }

    // PostingScreen
    bool GoOnDespiteCash(const posting::CashVerdict &verdict) override;

    void EnterEntryMode() override;
    void RegisterOperation();
    // After a posting: collection date, bill count, total and payer emptied, squaring "0".
    void ClearDisplay() override;

    QString LastDescription;

protected:
    void onCausaleEnter() override;
    void onCausaleExit() override;
    void onCollectionDateExit() override;
    void onPayerEnter() override;
    bool policyGridKeyDown(QKeyEvent *key) override;
    bool PolicyBillsEntered() override;

private:
    bool causaleKeyDown(QKeyEvent *key);
    void OpenReasonLookup();
    void onPayerExit();
    void AbandonRegistration();
    void DeletePolicy();
    void ModifyPolicy();
    void CloseList();
    void Settle();
    void DropSettlementWhenNothingOwed();

    SlipDeskData &m_dm;
    bool m_entryMode = true;

    QLabel *causaleHint = nullptr;
};

} // namespace desk::slipdesk
