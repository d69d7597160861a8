#pragma once

#include "posting/Registration.h"

namespace desk::store {
class Table;
}

namespace desk::settlement {

// The settlement of the registration being composed, read from its work tables: the drawer
// (CassettoTmp), the bank transfers (FinanziarioTmp) and the cheques (AssegniTmp). A changed row
// still pending is saved first, an untouched one dropped.
posting::Settlement ReadSettlement(store::Table &drawer, store::Table &transfers,
                                   store::Table &cheques);

} // namespace desk::settlement
