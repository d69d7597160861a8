#pragma once

#include "posting/SquaringChoice.h"
#include "premiums/PremiumCollection.h"
#include "runtime/store/Table.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementWork.h"

#include <QString>

#include <optional>

namespace desk::slipdesk {

// The data module of slipdesk: the collection's tables and rules, the cheque and bank tables of
// its settlement, and the posting of a registration of premium bills into the shared tables.
class SlipDeskData : public premiums::PremiumCollectionData
{
    Q_OBJECT
public:
    explicit SlipDeskData(QObject *parent = nullptr);

    // The posting without what only a screen does (the number notice, the ledger entries):
    // composes the registration, writes it into the shared tables as one unit and opens the
    // next one. squaring: the operator's choice when the settlement did not square (none when it
    // did); compensationDescription: the compensation row's, for Compensa. Returns the number the
    // registration was posted under.
    int PostRegistration(std::optional<posting::SquaringChoice> squaring,
                         const QString &compensationDescription);

    store::Table bankRegister;
    // What the settlement windows work on.
    settlement::SettlementTables Settlement{headerWork,  drawerWork,   transfersWork,
                                            chequesWork, bankAccounts, bankRegister};

protected:
    // The drawer, the cheques and the transfers, Lire at the agency's rate.
    void ReadSettlement(posting::Registration &registration) override;
    void SaveSettlementRows() override;
    // The bills shown are those of the policy row as stored: a number typed on a row and refused
    // (a duplicate) never reaches another policy's bills.
    void LinkBillsTo(const QString &policy) override;

private:
    void onPolicyAfterPost(store::Table &t);
    void LinkBillsToCurrentPolicy();

    QString m_linkedPolicy;
    settlement::SettlementReader m_settlementReader;
};

} // namespace desk::slipdesk
