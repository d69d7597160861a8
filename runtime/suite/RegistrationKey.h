#pragma once

#include <QDate>
#include <QString>

namespace desk::store {
class Table;
}

namespace desk::suite {

// The key every row of a posted registration carries, and the header's ledger reason.
struct RegistrationKey
{
    int desk = 0;
    int number = 0;
    QDate date;
    QString reason; // CausaleMastrino
};

// Cassa, NumeroRegistrazione and DataRegistrazione of the row being written.
void setRegistrationKey(store::Table &row, const RegistrationKey &key);

} // namespace desk::suite
