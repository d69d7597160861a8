#pragma once

#include "posting/Registration.h"
#include "settlement/SettlementHost.h"

namespace desk::settlement {

// The settlement of the registration being composed, read from its work tables: the drawer
// (CassettoTmp), the bank transfers (FinanziarioTmp) and the cheques (AssegniTmp). A changed row
// still pending is saved first, an untouched one dropped.
posting::Settlement ReadSettlement(const SettlementTables &tables);

} // namespace desk::settlement
