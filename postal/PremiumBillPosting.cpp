#include "PremiumBillPosting.h"

#include "runtime/store/Table.h"

namespace desk::postal {

using store::Table;

namespace {

const QString AgentsColumn = QStringLiteral("AGEN");
const QString Advance = QStringLiteral("A");

void WriteColumnRow(Table &colonne, Table &bill, const QString &column, const QString &payer,
                    double entry, double exit, const RegistrationKey &key)
{
    colonne.append();
    SetRegistrationKey(colonne, key);
    colonne.setValue(QStringLiteral("Colonna"), column);
    colonne.setValue(QStringLiteral("Polizza"), bill.value(QStringLiteral("Polizza")));
    colonne.setValue(QStringLiteral("Quietanza"), bill.value(QStringLiteral("Quietanza")));
    colonne.setValue(QStringLiteral("DescrizioneOperazione"), payer);
    colonne.setValue(QStringLiteral("ColonnaEntrata"), entry);
    colonne.setValue(QStringLiteral("ColonnaUscita"), exit);
    colonne.setValue(QStringLiteral("Spef"), QString());
    colonne.setValue(QStringLiteral("CausaleMastrino"), key.reason);
    colonne.post();
}

void WriteBillRow(Table &titoli, Table &bill, const QString &payer, const QDate &collectionDate,
                  const RegistrationKey &key)
{
    titoli.append();
    SetRegistrationKey(titoli, key);
    for (const char *f : {"Polizza", "Quietanza", "Ramo", "Scadenza", "Zona", "NumeroIP", "Esito"})
        titoli.setValue(QString::fromLatin1(f), bill.value(QString::fromLatin1(f)));
    titoli.setValue(QStringLiteral("DataIncasso"), collectionDate);
    titoli.setValue(QStringLiteral("Premio"), bill.fieldByName(QStringLiteral("Premio")).asFloat());
    titoli.setValue(QStringLiteral("Mora"), bill.fieldByName(QStringLiteral("Mora")).asFloat());
    titoli.setValue(QStringLiteral("Cognome"), payer);
    titoli.setValue(QStringLiteral("R23"), QString());
    titoli.post();
}

} // namespace

void SetRegistrationKey(Table &row, const RegistrationKey &key)
{
    row.setValue(QStringLiteral("Cassa"), key.cassa);
    row.setValue(QStringLiteral("NumeroRegistrazione"), key.number);
    row.setValue(QStringLiteral("DataRegistrazione"), key.date);
}

void WritePolicyBills(Table &colonne, Table &titoli, Table &bills, const QString &payer,
                      const QDate &collectionDate, const RegistrationKey &key)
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

void WriteTransferRows(Table &finanziario, Table &transfers, const RegistrationKey &key)
{
    for (transfers.first(); !transfers.eof(); transfers.next()) {
        finanziario.append();
        SetRegistrationKey(finanziario, key);
        for (const char *f : {"ABICAB", "NumeroCC", "DataValuta", "DataEC"})
            finanziario.setValue(QString::fromLatin1(f), transfers.value(QString::fromLatin1(f)));
        finanziario.setValue(QStringLiteral("Ragioneria"), 1);
        finanziario.setValue(QStringLiteral("CausaleMastrino"), key.reason);
        finanziario.setValue(QStringLiteral("ContanteEuro"),
                             transfers.fieldByName(QStringLiteral("ContanteEuro")).asFloat());
        for (const char *f : {"ContanteLire", "AssegnoLire", "AssegnoEuro"})
            finanziario.setValue(QString::fromLatin1(f), 0.0);
        finanziario.post();
    }
}

} // namespace desk::postal
