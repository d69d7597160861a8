#pragma once

#include "posting/Registration.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

#include <optional>

namespace desk::posting {

// A premium bill as the books hold it (one Titoli row).
struct BillRow
{
    PremiumBill bill; // its column is not kept in the books
    QString payer;    // Cognome
    QDate collectionDate;
    QString r23;

    bool operator==(const BillRow &) const = default;
};

// One Finanziario row: the drawer (ABICAB 000000001), a bank or a postal transfer, or a
// terminal's card total (reason CardSettlementReason).
struct MoneyRow
{
    QString abiCab;
    QString account;    // NumeroCC
    int accounting = 0; // Ragioneria
    QDate valueDate;
    QDate statementDate;
    double cashLire = 0.0;
    double cashEuro = 0.0;
    double chequesLire = 0.0;
    double chequesEuro = 0.0;
    QString reason; // CausaleMastrino

    bool operator==(const MoneyRow &) const = default;
};

// One entry of the accounting link (a Coge row), its fields by their stored names, the key left
// out.
struct LedgerEntry
{
    QVariantMap fields;

    bool operator==(const LedgerEntry &) const = default;
};

// The Coge fields an entry carries besides the registration's key.
const QStringList &ledgerEntryFields();

// A registration as the books hold it: the header and every row written under its key, in the
// order written.
struct BooksRegistration
{
    int desk = 0;
    int number = 0;
    QDate date;

    QString reason;
    QString agent;
    QString zone;
    QString cogeReason;
    QString withholdingAmount;
    QString withholdingRate;
    QString description;
    double total = 0.0;
    QDate operationDate;
    QTime operationTime;
    bool reversing = false; // Storno: it cancels another registration
    bool reversed = false;  // Stornato: another registration cancels it

    QList<ColumnRow> columnRows;
    QList<BillRow> bills;
    QList<MoneyRow> money;
    QList<Cheque> cheques;
    QList<CardPayment> cards; // in their order (Riga)
    QList<LedgerEntry> ledger;

    bool operator==(const BooksRegistration &) const = default;
};

// Reads a posted registration from FondoDat; none when the books have no header under the key.
// Throws StoreError when the books cannot be read.
std::optional<BooksRegistration> readBooksRegistration(int desk, int number, const QDate &date);

} // namespace desk::posting
