#pragma once

#include "UDmQuietanze.h"

#include "bills/PremiumCollectionFrame.h"
#include "settlement/SettlementHost.h"

#include <QLabel>

class QKeyEvent;

namespace desk::receipts {

// The main window of slipdesk: one registration of premium bills at a time, from the ledger
// reason and the collection date through the policies paid (their bills typed in the premium-bill
// window) to the settlement and the posting.
class TFrmSlipDesk : public bills::PremiumCollectionFrame, public settlement::SettlementHost
{
    Q_OBJECT
public:
    explicit TFrmSlipDesk(TDmQuietanze &dm, QWidget *parent = nullptr);
    ~TFrmSlipDesk() override;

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
    settlement::SettlementTables &Tables() override { return m_dm.Settlement; }

    void EnterEntryMode() override;
    void RegisterOperation();
    // After a posting: collection date, bill count, total and payer emptied, squaring "0".
    void ClearDisplay();

    QString LastDescription;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void DbCMEnter() override;
    void DbCMExit() override;
    void datatitoliExit() override;
    void DBEditN3Enter() override;
    bool GrigliaPolizzeKeyDown(QKeyEvent *key) override;
    bool PolicyBillsEntered() override;

private:
    bool DbCMKeyDown(QKeyEvent *key);
    void OpenReasonLookup();
    void DBEditN3Exit();
    void AbandonRegistration();
    void DeletePolicy();
    void ModifyPolicy();
    void CloseList();
    void DropSettlementWhenNothingOwed();

    TDmQuietanze &m_dm;
    bool m_entryMode = true;

    QLabel *htCausale = nullptr;
};

} // namespace desk::receipts
