#pragma once

#include "StubDeskData.h"

#include "premiums/PremiumCollectionFrame.h"

class QKeyEvent;

namespace desk::stubdesk {

// The main window of stubdesk: one policy paid into the agency's postal current account, posted
// as soon as its bills are in, settled by one transfer onto that account.
class StubDeskWindow : public premiums::PremiumCollectionFrame
{
    Q_OBJECT
public:
    explicit StubDeskWindow(StubDeskData &dm, QWidget *parent = nullptr);
    ~StubDeskWindow() override;

    void registerPostalSlip();
    // After a posting: collection date, bill count and total emptied.
    void clearDisplay() override;

protected:
    void onCausaleExit() override;
    void onCollectionDateExit() override;
    void onPayerEnter() override;
    bool policyGridKeyDown(QKeyEvent *key) override;
    bool policyBillsEntered() override;
    // The box's text: the number as typed, whatever the row's field holds.
    QString typedPolicyNumber() const override;

private:
    void abandonRegistration();
    void deletePolicyRow();
    void modifyPolicyRow();
    bool policyStored();

    StubDeskData &m_dm;
    bool m_postingQueued = false;
};

} // namespace desk::stubdesk
