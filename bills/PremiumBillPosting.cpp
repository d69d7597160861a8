/*
 * Turns the collected premium bills of the work tables into rows of the books.
 * WriteCollectionHeader writes the one operation row and opens and closes its table itself.
 * WritePolicyBills then goes through the bills of one policy and appends to colonne and titoli,
 * which the caller must already have open. The same registration key is stamped on each row, which
 * is what ties the operation, its column entries and its bills together.
 */
#include "PremiumBillPosting.h"

#include "PremiumBillRules.h"

#include "runtime/store/Table.h"

#include <QTime>

namespace desk::bills {

using store::Table;

namespace {

// One bill of the work table as read whole, its fields by name.
struct Bill
{
    // Both are references, so a Bill is good only while the loop that made it stays on its row.
    const Table &table;
    const Table::Row &row;

    QVariant value(const QString &field) const { return table.valueIn(row, field); }
    double amount(const QString &field) const { return value(field).toDouble(); } // none is 0
};

void WriteColumnRow(Table &colonne, const Bill &bill, const QString &column, const QString &payer,
                    double entry, double exit, const suite::RegistrationKey &key)
{
    colonne.append();
    suite::SetRegistrationKey(colonne, key);
    colonne.setValue(QStringLiteral("Colonna"), column);
    colonne.setValue(QStringLiteral("Polizza"), bill.value(QStringLiteral("Polizza")));
    colonne.setValue(QStringLiteral("Quietanza"), bill.value(QStringLiteral("Quietanza")));
    colonne.setValue(QStringLiteral("DescrizioneOperazione"), payer);
    colonne.setValue(QStringLiteral("ColonnaEntrata"), entry);
    colonne.setValue(QStringLiteral("ColonnaUscita"), exit);
    colonne.setValue(QStringLiteral("CausaleMastrino"), key.reason);
    colonne.post();
}

void WriteBillRow(Table &titoli, const Bill &bill, const QString &payer, const QDate &collectionDate,
                  const suite::RegistrationKey &key)
{
    titoli.append();
    suite::SetRegistrationKey(titoli, key);
    for (const char *f : {"Polizza", "Quietanza", "Ramo", "Scadenza", "Zona", "NumeroIP", "Esito"})
        titoli.setValue(QString::fromLatin1(f), bill.value(QString::fromLatin1(f)));
    titoli.setValue(QStringLiteral("DataIncasso"),
                    collectionDate.isValid() ? QVariant(collectionDate) : QVariant());
    // The amounts go through amount(), so a missing one is stored as 0, while the fields copied
    // above stay empty when the bill has none.
    titoli.setValue(QStringLiteral("Premio"), bill.amount(QStringLiteral("Premio")));
    titoli.setValue(QStringLiteral("Mora"), bill.amount(QStringLiteral("Mora")));
    titoli.setValue(QStringLiteral("Cognome"), payer);
    titoli.post();
}

} // namespace

void WriteCollectionHeader(Table &movimenti, Table &header, const suite::RegistrationKey &key,
                           double total, const QString &payer)
{
    movimenti.open();
    movimenti.append();
    suite::SetRegistrationKey(movimenti, key);
    for (const char *f : {"Agente", "Zona", "CausaleMastrino", "CausaleC", "ImpR", "AliR"})
        movimenti.setValue(QString::fromLatin1(f),
                           header.fieldByName(QString::fromLatin1(f)).asString());
    movimenti.setValue(QStringLiteral("TotaleOperazione"), total);
    movimenti.setValue(QStringLiteral("DataOperazione"), QDate::currentDate());
    movimenti.setValue(QStringLiteral("OraOperazione"), QTime::currentTime());
    movimenti.setValue(QStringLiteral("Storno"), false);
    movimenti.setValue(QStringLiteral("Stornato"), false);
    store::Field description = movimenti.fieldByName(QStringLiteral("DescrizioneOperazione"));
    // The prefix takes ten characters: a field of 30 keeps the first 20 of the payer, and a
    // shorter text goes in whole.
    description.setValue((QStringLiteral("Inc.Quiet.") + payer).left(description.def().size));
    movimenti.post();
    movimenti.close();
}

void WritePolicyBills(Table &colonne, Table &titoli, Table &bills, const QString &payer,
                      const QDate &collectionDate, const suite::RegistrationKey &key)
{
    for (const Table::Row &row : bills.rows()) {
        const Bill bill{bills, row};
        const double premium = bill.amount(QStringLiteral("Premio"));
        WriteColumnRow(colonne, bill, bill.value(QStringLiteral("Colonna")).toString(), payer,
                       premium, 0.0, key);
        // An advance of 250 writes 250 into the bill's own column and 250 out of the agents'
        // column, so the two rows balance; with another outcome there is just the entry.
        if (bill.value(QStringLiteral("Esito")).toString() == Advance)
            WriteColumnRow(colonne, bill, AgentsColumn, payer, 0.0, premium, key);
        WriteBillRow(titoli, bill, payer, collectionDate, key);
    }
}

} // namespace desk::bills
