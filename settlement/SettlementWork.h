#pragma once

#include "posting/Registration.h"
#include "runtime/store/Table.h"
#include "settlement/SettlementHost.h"

namespace desk::settlement {

// The settlement of the registration being composed as its work tables hold it: the drawer
// (CassettoTmp), the bank transfers (FinanziarioTmp) and the cheques (AssegniTmp). It reads
// through cursors of its own, so that those of the settlement windows stay as they are (closed,
// open, on a row being typed): the squaring shown while the operator types reads it too.
class SettlementReader
{
public:
    SettlementReader();

    posting::Settlement read();

private:
    store::Table m_drawer;
    store::Table m_transfers;
    store::Table m_cheques;
};

// Before the posting reads the settlement: a changed row still pending in the windows' tables is
// saved, an untouched one dropped.
void SaveSettlementRows(const SettlementTables &tables);

} // namespace desk::settlement
