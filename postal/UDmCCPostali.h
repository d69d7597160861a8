#pragma once

#include "bills/PremiumCollection.h"

#include <QString>

#include <optional>

namespace desk::postal {

// What stubdesk's data module needs of its main screen besides what every collection does.
class PostalScreen : public virtual bills::PremiumCollectionScreen
{
public:
    virtual QString PolicyNumberText() const = 0; // DBEditN6
};

// The data module of stubdesk: the collection's tables and rules for one policy payment, and its
// posting onto the postal account.
class TDmCCPostali : public bills::PremiumCollectionData
{
    Q_OBJECT
public:
    explicit TDmCCPostali(QObject *parent = nullptr);

    void SetScreen(PostalScreen *screen)
    {
        m_postalScreen = screen;
        SetCollectionScreen(screen);
    }

    // Deletes the current policy row with its bills (a row not yet stored is dropped).
    void DeleteCurrentPolicy();
    // The bills of the policy row the cursor stands on, read afresh.
    void ReloadPolicyBills();
    // NumeroCC of the postal account (ABI "0001", CAB "00001"); none when the register lacks it.
    std::optional<QString> PostalAccountNumber();

private:
    bool TbPolizzeTmpBeforePost(store::Table &t);
    void TbPolizzeTmpAfterPost(store::Table &t);

    // The one place where the premium-bill window opens.
    void ShowBillWindow();

    PostalScreen *m_postalScreen = nullptr;
};

} // namespace desk::postal
