#pragma once

#include "tests/support/TempAliases.h"

#include <QString>
#include <QStringList>

namespace desk::test {

// The agency's tables with a few rows each, and one posted registration that uses some of their
// codes: desk 1's n. 12 of 01/01/2027 by the agent 1003 under the reason VS01, moving the column
// AGEN, paid by a cheque of the bank 0306 01600 and a transfer onto the account 000010045617,
// zone TV01, its ledger entry under the reason 001 on the account 20 010001, a Visa card payment
// on the terminal 30041527 (desk 1's; 30041528, desk 2's, is used by none).
void addAgencyTables(TempAliases &aliases);

// Every row of a table as text, in its primary order: what a refused change must leave as it was.
QStringList tableRows(const QString &table);

// The entries of the record of the changes: "Tabella|Operazione|Chiave|prima|dopo".
QStringList recordedChanges();

} // namespace desk::test
