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
    settlement::SettlementHost *settlement() override { return this; }

    // SettlementHost
    double computeSquaring() override { return PremiumCollectionFrame::computeSquaring(); }
    double operationTotal() const override { return m_dm.registrationTotal; }
    double euroRate() const override { return agency().euroRate; }
    void enterConfirmMode() override;
    void showSquaringText(const QString &text) override;
    int settlementTop() const override;
    bool chequesLireTracksShift() const override { return true; }
    posting::Registration settledRegistration() override { return m_dm.readMovements(); }
    settlement::SettlementTables &tables() override { return m_dm.settlementTables(); }

    // PostingScreen
    bool goOnDespiteCash(const posting::CashVerdict &verdict) override;

    void enterEntryMode() override;
    void registerOperation();
    // After a posting: collection date, bill count, total and payer emptied, squaring "0".
    void clearDisplay() override;

    QString lastDescription;

protected:
    void onCausaleEnter() override;
    void onCausaleExit() override;
    void onCollectionDateExit() override;
    void onPayerEnter() override;
    bool policyGridKeyDown(QKeyEvent *key) override;
    bool policyBillsEntered() override;

private:
    bool causaleKeyDown(QKeyEvent *key);
    void openReasonLookup();
    void onPayerExit();
    void abandonRegistration();
    void deletePolicy();
    void modifyPolicy();
    void closeList();
    void settle();
    void dropSettlementWhenNothingOwed();

    SlipDeskData &m_dm;
    bool m_entryMode = true;

    QLabel *causaleHint = nullptr;
};

} // namespace desk::slipdesk
