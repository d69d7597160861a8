#pragma once

#include "UDmCCPostali.h"

#include "bills/PremiumCollectionFrame.h"

class QKeyEvent;

namespace desk::postal {

// The main window of stubdesk: one policy paid into the agency's postal current account, posted
// as soon as its bills are in, settled by one transfer onto that account.
class TFrmStubDesk : public bills::PremiumCollectionFrame, public PostalScreen
{
    Q_OBJECT
public:
    explicit TFrmStubDesk(TDmCCPostali &dm, QWidget *parent = nullptr);
    ~TFrmStubDesk() override;

    // PostalScreen
    QString PolicyNumberText() const override;

    void RegisterPostalSlip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void DbCMExit() override;
    void datatitoliExit() override;
    void DBEditN3Enter() override;
    bool GrigliaPolizzeKeyDown(QKeyEvent *key) override;
    bool PolicyBillsEntered() override;

private:
    void AbandonRegistration();
    void DeletePolicyRow();
    void ModifyPolicyRow();
    bool PolicyStored();

    TDmCCPostali &m_dm;
    bool m_postingQueued = false;
};

} // namespace desk::postal
