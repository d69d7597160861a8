#pragma once

#include "premiums/PremiumCollection.h"

#include <QString>

#include <optional>

namespace desk::stubdesk {

// The data module of stubdesk: the collection's tables and rules for one policy payment, and its
// posting onto the postal account.
class StubDeskData : public premiums::PremiumCollectionData
{
    Q_OBJECT
public:
    explicit StubDeskData(QObject *parent = nullptr);

    // F5: the current policy row goes with its bills (a row not yet stored is dropped), and a
    // new row is begun.
    void deletePolicy();
    // The bills of the policy row the cursor stands on, read afresh.
    void reloadPolicyBills();
    // NumeroCC of the postal account (ABI "0001", CAB "00001"); none when the register lacks it.
    std::optional<QString> postalAccountNumber();

protected:
    // One transfer onto the postal account of what the bills owe; none when the register lacks
    // the account.
    void readSettlement(posting::Registration &registration) override;
    // The bill table follows the policy row's buffer: it is read afresh.
    void linkBillsTo(const QString &) override { reloadPolicyBills(); }

private:
    void onPolicyAfterPost(store::Table &t);
};

} // namespace desk::stubdesk
