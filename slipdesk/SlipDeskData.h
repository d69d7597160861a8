#pragma once

#include "premiums/PremiumCollection.h"
#include "runtime/store/Table.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementWork.h"

#include <QString>

namespace desk::slipdesk {

// The data module of slipdesk: the collection's tables and rules, the cheque and bank tables of
// its settlement, and the registration of premium bills they compose for the posting.
class SlipDeskData : public premiums::PremiumCollectionData
{
    Q_OBJECT
public:
    explicit SlipDeskData(QObject *parent = nullptr);

    // F5: the current policy and its bills go (a row not yet stored is simply dropped), and a
    // new row is begun.
    void deletePolicy();

    // What the settlement windows work on.
    settlement::SettlementTables &settlementTables() { return m_settlement; }
    // The stored policy's bills, for the premium-bill window.
    bool policyHasBills();

protected:
    // The drawer, the cheques and the transfers, Lire at the agency's rate.
    void readSettlement(posting::Registration &registration) override;
    void saveSettlementRows() override;
    // The bills shown are those of the policy row as stored: a number typed on a row and refused
    // (a duplicate) never reaches another policy's bills.
    void linkBillsTo(const QString &policy) override;

private:
    void onPolicyAfterPost(store::Table &t);
    void linkBillsToCurrentPolicy();

    store::Table bankRegister;
    settlement::SettlementTables m_settlement{headerWork,  drawerWork,   transfersWork,
                                              chequesWork, bankAccounts, bankRegister};
    QString m_linkedPolicy;
};

} // namespace desk::slipdesk
