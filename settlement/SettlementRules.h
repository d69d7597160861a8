#pragma once

#include <QString>

#include <functional>

namespace desk::store {
class Table;
}

namespace desk::settlement {

class SettlementHost;

// Row rules of the settlement work tables, the same in every program that settles: each data
// module installs them on its own tables (installSettlementRules). The cheque rules keep what the
// open cheque list still has to settle in the host's settlement tables, which tell the list.

// While the cheque list is open, a new cheque starts with what is still to be settled, when
// something is.
void chequeNewRecord(store::Table &cheques, SettlementHost &host);
// The branch name of the cheque's ABI and CAB, or "FILIALE NON CODIFICATA".
void chequeBeforePost(store::Table &cheques, store::Table &bankRegister);
// While the cheque list is open, refreshes the drawer's cheque totals and what is still to be
// settled; then appends the next cheque, so the list always ends in a row ready for typing.
void chequeAfterPost(store::Table &cheques, SettlementHost &host);

// A new transfer starts with the squaring and today's dates.
void transferNewRecord(store::Table &transfers, SettlementHost &host);
// The bank grid always ends in an empty row.
void transferAfterPost(store::Table &transfers);

// Installs the rules above on a data module's cheque and transfer work tables. host: the main
// screen's settlement host, asked each time because the screen comes after the data module.
void installSettlementRules(store::Table &cheques, store::Table &transfers,
                            store::Table &bankRegister, std::function<SettlementHost &()> host);

// The bank register: the bank's own record is its branch "00000".
QString bankName(store::Table &bankRegister, const QString &abi);
QString branchName(store::Table &bankRegister, const QString &abi, const QString &cab);

} // namespace desk::settlement
