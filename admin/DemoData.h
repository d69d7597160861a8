#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace desk::admin {

// The rows of one reference table of the demo agency, values in the order of `fields`.
struct DemoTable
{
    QString name;
    QStringList fields;
    QList<QVariantList> rows;
};

// The demo agency, a small general agency in Treviso: its record (working dates of today), the
// column catalogue, ledger reasons, agents, a sample of the ABI/CAB register, its bank and postal
// accounts, accounting reasons and the chart of accounts they use, the card circuits and
// terminals, and the branches it collects with what each may take in cash, in loading order.
QList<DemoTable> demoAgencyTables();
// The payment-card circuits every agency accepts: PAGOBANCOMAT, VISA, MASTERCARD, MAESTRO, AMEX
// and ALTRO; a new agency starts with them.
DemoTable cardCircuits();

} // namespace desk::admin
