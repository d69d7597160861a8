#pragma once

#include "runtime/suite/RegistrationKey.h"

namespace desk::store {
class Table;
}

namespace desk::settlement {

using suite::RegistrationKey;

// The settlement work tables of the registration being posted and the shared tables they go to.
struct SettlementTables
{
    store::Table &drawer;      // CassettoTmp
    store::Table &transfers;   // FinanziarioTmp
    store::Table &cheques;     // AssegniTmp
    store::Table &finanziario; // Finanziario
    store::Table &assegni;     // Assegni
};

// Appends the settlement of a registration inside the caller's posting transaction: the cash row
// of the drawer (none when all four amounts are 0), one row per bank transfer (always
// Ragioneria 1: the agency's cash), then the cheques. The same in every program that settles.
// The work tables must be open with no pending row.
void AppendSettlementRows(const RegistrationKey &key, const SettlementTables &tables);

// One Finanziario row per bank transfer of the work table, always under Ragioneria 1. The
// finanziario table must be open.
void AppendTransferRows(const RegistrationKey &key, store::Table &transfers,
                        store::Table &finanziario);

} // namespace desk::settlement
