#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace desk::store {
class Table;
}

namespace desk::postal {

// The key every row of a registration carries, and the ledger reason of its header.
struct RegistrationKey
{
    QVariant cassa;
    int number = 0;
    QVariant date;
    QString reason;
};

void SetRegistrationKey(store::Table &row, const RegistrationKey &key);

// The Colonne rows of the bills of one policy (each premium entering its column and, for an
// advance, leaving the agents' column) and their Titoli rows. bills is the bill work table
// linked to the policy; payer is the policy row's description.
void WritePolicyBills(store::Table &colonne, store::Table &titoli, store::Table &bills,
                      const QString &payer, const QDate &collectionDate,
                      const RegistrationKey &key);

// One Finanziario row per transfer of the work table, always under Ragioneria 1.
void WriteTransferRows(store::Table &finanziario, store::Table &transfers,
                       const RegistrationKey &key);

} // namespace desk::postal
