#include "AgencyTablesFixture.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/Table.h"

#include <QDate>

namespace desk::test {

void addAgencyTables(TempAliases &aliases)
{
    aliases.addAgency(1, 41);
    aliases.insert("Produttori", {{"Codice", 1003},
                                  {"Nominativo", "BORTOLUZZI MARCO"},
                                  {"Citta", "TREVISO"},
                                  {"Ritenuta", 112.4}});
    aliases.insert("Produttori", {{"Codice", 1005},
                                  {"Nominativo", "ZANATTA GIORGIO"},
                                  {"Citta", "CONEGLIANO"},
                                  {"Ritenuta", 0.0}});
    aliases.insert(
        "DsColonne",
        {{"Colonna", "AGEN"}, {"Descrizione", "AGENZIA GENERALE"}, {"Visualizzazione", 1}});
    aliases.insert("DsColonne",
                   {{"Colonna", "RITA"}, {"Descrizione", "RITENUTE"}, {"Visualizzazione", 2}});
    aliases.insert("CausaliMastrino", {{"Causale", "VS01"}, {"Descrizione", "VERSAMENTO"}});
    aliases.insert("CausaliMastrino", {{"Causale", "MO01"}, {"Descrizione", "RIPORTO SALDI"}});
    aliases.insert("ContiCorrentiBancari", {{"NumeroCC", "000010045617"},
                                            {"ABI", "3069"},
                                            {"CAB", "12000"},
                                            {"Descrizione", "INTESA SANPAOLO - TREVISO"},
                                            {"Ragioneria", 1}});
    aliases.insert("Abi",
                   {{"ABI", "0306"}, {"CAB", "00000"}, {"Banca", "BANCA \"POPOLARE\"; SEDE"}});
    aliases.insert("Abi",
                   {{"ABI", "0306"}, {"CAB", "01600"}, {"Filiale", "CANTÙ PIAZZA GARIBALDI"}});
    aliases.insert("CausaliCoge", {{"Codice", "001"},
                                   {"Classe", "PR"},
                                   {"Descrizione", "VERSAMENTO DEL PRODUTTORE"},
                                   {"DaAv1", "a"},
                                   {"Conto1", "20010000"},
                                   {"DaAv2", "d"},
                                   {"Conto2", "10010001"}});
    aliases.insert(
        "PianoConti",
        {{"Mastro", "10"}, {"Conto", "010001"}, {"Descrizione", "CASSA"}, {"Tipo", "S"}});
    aliases.insert(
        "PianoConti",
        {{"Mastro", "20"}, {"Conto", "010001"}, {"Descrizione", "PRODUTTORE"}, {"Tipo", "S"}});
    aliases.insert("Zone", {{"Zona", "TV01"}, {"Descrizione", "TREVISO CENTRO"}});
    aliases.insert("CircuitiCarta",
                   {{"Circuito", "PAGOBANCOMAT"}, {"Descrizione", "PagoBANCOMAT"}});
    aliases.insert("CircuitiCarta", {{"Circuito", "VISA"}, {"Descrizione", "Visa"}});
    aliases.insert("TerminaliPos", {{"Terminale", "30041527"},
                                    {"Descrizione", "POS SPORTELLO 1"},
                                    {"ABI", "3069"},
                                    {"CAB", "12000"},
                                    {"NumeroCC", "000010045617"},
                                    {"Cassa", 1}});
    aliases.insert("TerminaliPos", {{"Terminale", "30041528"},
                                    {"Descrizione", "POS SPORTELLO 2"},
                                    {"ABI", "3069"},
                                    {"CAB", "12000"},
                                    {"NumeroCC", "000010045617"},
                                    {"Cassa", 2}});

    const QDate day(2027, 1, 1);
    const QVariantMap key{{"Cassa", 1}, {"NumeroRegistrazione", 12}, {"DataRegistrazione", day}};
    QVariantMap registration = key;
    registration.insert({{"Agente", "1003"},
                         {"Zona", "TV01"},
                         {"CausaleMastrino", "VS01"},
                         {"TotaleOperazione", 100.0},
                         {"Storno", false},
                         {"Stornato", false}});
    aliases.insert("Movimenti", registration);
    QVariantMap column = key;
    column.insert({{"Colonna", "AGEN"}, {"CausaleMastrino", "VS01"}, {"ColonnaEntrata", 100.0}});
    aliases.insert("Colonne", column);
    QVariantMap cheque = key;
    cheque.insert({{"ABI", "0306"}, {"CAB", "01600"}, {"ImportoEuro", 60.0}});
    aliases.insert("Assegni", cheque);
    QVariantMap transfer = key;
    transfer.insert(
        {{"ABICAB", "306912000"}, {"NumeroCC", "000010045617"}, {"ContanteEuro", 40.0}});
    aliases.insert("Finanziario", transfer);
    QVariantMap entry = key;
    entry.insert(
        {{"Riga", 1}, {"Causale", "001"}, {"Conto", "20010001"}, {"Contropartita", "10010001"}});
    aliases.insert("Coge", entry);
    QVariantMap card = key;
    card.insert({{"Riga", 1},
                 {"Circuito", "VISA"},
                 {"Terminale", "30041527"},
                 {"NumeroOperazione", "000117"},
                 {"CodiceAutorizzazione", "A12345"},
                 {"UltimeCifre", "1234"},
                 {"Importo", 25.0}});
    aliases.insert("PagamentiCarta", card);
}

QStringList tableRows(const QString &table)
{
    store::Table rows(QString::fromLatin1(store::FondoDat), table);
    rows.open();
    QStringList lines;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList values;
        for (int i = 0; i < rows.fieldCount(); ++i)
            values << rows.valueAt(i).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList recordedChanges()
{
    store::Query changes(QString::fromLatin1(store::FondoDat),
                         QStringLiteral("SELECT Tabella, Operazione, Chiave, ValoriPrecedenti, "
                                        "ValoriNuovi, Utente, Postazione FROM ModificheArchivi "
                                        "ORDER BY RecId"));
    QStringList lines;
    for (changes.open(); changes.onRow(); changes.next()) {
        // Who made the change is always there.
        if (changes.text(QStringLiteral("Utente")).isEmpty() ||
            changes.text(QStringLiteral("Postazione")).isEmpty())
            lines << QStringLiteral("(senza utente o postazione)");
        lines << QStringList{changes.text(QStringLiteral("Tabella")),
                             changes.text(QStringLiteral("Operazione")),
                             changes.text(QStringLiteral("Chiave")),
                             changes.text(QStringLiteral("ValoriPrecedenti")),
                             changes.text(QStringLiteral("ValoriNuovi"))}
                     .join(QLatin1Char('|'));
    }
    changes.close();
    return lines;
}

} // namespace desk::test
