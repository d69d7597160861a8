#include "PremiumBillPosting.h"

#include "PremiumBillRules.h"

#include "runtime/store/Table.h"

#include <QTime>

namespace desk::bills {

using store::Table;

namespace {

void WriteColumnRow(Table &colonne, Table &bill, const QString &column, const QString &payer,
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

void WriteBillRow(Table &titoli, Table &bill, const QString &payer, const QDate &collectionDate,
                  const suite::RegistrationKey &key)
{
    titoli.append();
    suite::SetRegistrationKey(titoli, key);
    for (const char *f : {"Polizza", "Quietanza", "Ramo", "Scadenza", "Zona", "NumeroIP", "Esito"})
        titoli.setValue(QString::fromLatin1(f), bill.value(QString::fromLatin1(f)));
    titoli.setValue(QStringLiteral("DataIncasso"),
                    collectionDate.isValid() ? QVariant(collectionDate) : QVariant());
    titoli.setValue(QStringLiteral("Premio"), bill.fieldByName(QStringLiteral("Premio")).asFloat());
    titoli.setValue(QStringLiteral("Mora"), bill.fieldByName(QStringLiteral("Mora")).asFloat());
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
    description.setValue((QStringLiteral("Inc.Quiet.") + payer).left(description.def().size));
    movimenti.post();
    movimenti.close();
}

void WritePolicyBills(Table &colonne, Table &titoli, Table &bills, const QString &payer,
                      const QDate &collectionDate, const suite::RegistrationKey &key)
{
    for (bills.first(); !bills.eof(); bills.next()) {
        const double premium = bills.fieldByName(QStringLiteral("Premio")).asFloat();
        WriteColumnRow(colonne, bills, bills.fieldByName(QStringLiteral("Colonna")).asString(),
                       payer, premium, 0.0, key);
        if (bills.fieldByName(QStringLiteral("Esito")).asString() == Advance)
            WriteColumnRow(colonne, bills, AgentsColumn, payer, 0.0, premium, key);
        WriteBillRow(titoli, bills, payer, collectionDate, key);
    }
}

} // namespace desk::bills
