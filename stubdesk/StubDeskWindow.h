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

    void RegisterPostalSlip();
    // After a posting: collection date, bill count and total emptied.
    void ClearDisplay() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void onCausaleExit() override;
    void onCollectionDateExit() override;
    void onPayerEnter() override;
    bool policyGridKeyDown(QKeyEvent *key) override;
    bool PolicyBillsEntered() override;
    // The box's text: the number as typed, whatever the row's field holds.
    QString TypedPolicyNumber() const override;

private:
    void AbandonRegistration();
    void DeletePolicyRow();
    void ModifyPolicyRow();
    bool PolicyStored();

    StubDeskData &m_dm;
    bool m_postingQueued = false;
};

} // namespace desk::stubdesk
