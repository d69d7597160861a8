#include "RegistrationKey.h"

#include "runtime/store/Table.h"

namespace desk::suite {

void setRegistrationKey(store::Table &row, const RegistrationKey &key)
{
    row.setValue(QStringLiteral("Cassa"), key.desk);
    row.setValue(QStringLiteral("NumeroRegistrazione"), key.number);
    row.setValue(QStringLiteral("DataRegistrazione"), key.date);
}

} // namespace desk::suite
