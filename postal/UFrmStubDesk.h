#pragma once

#include "UDmCCPostali.h"

#include "bills/PremiumCollectionFrame.h"

class QKeyEvent;

namespace desk::postal {

// The main window of stubdesk: one policy paid into the agency's postal current account, posted
// as soon as its bills are in, settled by one transfer onto that account.
class TFrmStubDesk : public bills::PremiumCollectionFrame
{
    Q_OBJECT
public:
    explicit TFrmStubDesk(TDmCCPostali &dm, QWidget *parent = nullptr);
    ~TFrmStubDesk() override;

    void RegisterPostalSlip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void DbCMExit() override;
    void datatitoliExit() override;
    void DBEditN3Enter() override;
    bool GrigliaPolizzeKeyDown(QKeyEvent *key) override;
    bool PolicyBillsEntered() override;
    // The box's text: the number as typed, whatever the row's field holds.
    QString TypedPolicyNumber() const override;

private:
    void AbandonRegistration();
    void DeletePolicyRow();
    void ModifyPolicyRow();
    bool PolicyStored();

    TDmCCPostali &m_dm;
    bool m_postingQueued = false;
};

} // namespace desk::postal
