#pragma once

#include "runtime/suite/RegistrationKey.h"

#include <QDate>
#include <QString>

namespace desk::store {
class Table;
}

namespace desk::bills {

// The Movimenti row of a collection of premium bills, from the work header: its description is
// "Inc.Quiet." and the payer of the first policy, cut to what the field holds, as the books
// always did.
void WriteCollectionHeader(store::Table &movimenti, store::Table &header,
                           const suite::RegistrationKey &key, double total, const QString &payer);

// The Colonne rows of the bills of one policy (each premium entering its column and, for an
// advance, leaving the agents' column) and their Titoli rows, inside the caller's posting. bills
// is the bill work table linked to the policy; payer is the policy row's description. A
// collection date never typed stays empty rather than stopping the posting.
void WritePolicyBills(store::Table &colonne, store::Table &titoli, store::Table &bills,
                      const QString &payer, const QDate &collectionDate,
                      const suite::RegistrationKey &key);

} // namespace desk::bills
