#include "BooksRegistration.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"

namespace desk::posting {

using store::FondoDat;
using store::Query;

namespace {

// The rows of one table under the registration's key, in the order they were written.
class KeyedRows
{
public:
    KeyedRows(const QString &table, const QStringList &fields, int desk, int number,
              const QDate &date)
        : m_query(FondoDat,
                  QStringLiteral("SELECT %1 FROM %2 WHERE Cassa = :Cassa AND NumeroRegistrazione "
                                 "= :Numero AND DataRegistrazione = :Data ORDER BY RecId")
                      .arg(fields.join(QStringLiteral(", ")), table))
    {
        m_query.bind(QStringLiteral("Cassa"), desk);
        m_query.bind(QStringLiteral("Numero"), number);
        m_query.bind(QStringLiteral("Data"), date);
    }

    template <typename Each> void forEach(Each each)
    {
        for (m_query.open(); m_query.onRow(); m_query.next())
            each(m_query);
        m_query.close();
    }

private:
    Query m_query;
};

QString textOf(const Query &q, const char *field)
{
    return q.text(QString::fromLatin1(field)).trimmed();
}

QDate dateOf(const Query &q, const char *field)
{
    return q.value(QString::fromLatin1(field)).toDate();
}

double amountOf(const Query &q, const char *field)
{
    return q.number(QString::fromLatin1(field));
}

QStringList names(std::initializer_list<const char *> fields)
{
    QStringList list;
    for (const char *field : fields)
        list << QString::fromLatin1(field);
    return list;
}

} // namespace

const QStringList &ledgerEntryFields()
{
    static const QStringList fields = names(
        {"Riga", "Conto", "NumeroDocumento", "DataDocumento", "Riferimento", "Anno", "Causale",
         "DescrizioneCausale", "DescrizioneAggiuntiva", "DaAvConto", "DaAvContropartita",
         "ImportoEntrata", "ImportoUscita", "Contropartita", "Abbuono", "Varie", "Flag"});
    return fields;
}

std::optional<BooksRegistration> readBooksRegistration(int desk, int number, const QDate &day)
{
    BooksRegistration r;
    r.desk = desk;
    r.number = number;
    r.date = day;
    bool found = false;
    KeyedRows(QStringLiteral("Movimenti"),
              names({"Agente", "Zona", "CausaleMastrino", "CausaleC", "ImpR", "AliR",
                     "DescrizioneOperazione", "TotaleOperazione", "DataOperazione", "OraOperazione",
                     "Storno", "Stornato"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            found = true;
            r.agent = textOf(q, "Agente");
            r.zone = textOf(q, "Zona");
            r.reason = textOf(q, "CausaleMastrino");
            r.cogeReason = textOf(q, "CausaleC");
            r.withholdingAmount = textOf(q, "ImpR");
            r.withholdingRate = textOf(q, "AliR");
            r.description = textOf(q, "DescrizioneOperazione");
            r.total = q.number(QStringLiteral("TotaleOperazione"));
            r.operationDate = dateOf(q, "DataOperazione");
            r.operationTime = q.value(QStringLiteral("OraOperazione")).toTime();
            r.reversing = q.value(QStringLiteral("Storno")).toBool();
            r.reversed = q.value(QStringLiteral("Stornato")).toBool();
        });
    if (!found)
        return std::nullopt;

    KeyedRows(QStringLiteral("Colonne"),
              names({"Colonna", "Polizza", "Quietanza", "DescrizioneOperazione", "ColonnaEntrata",
                     "ColonnaUscita", "Spef", "CausaleMastrino"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            r.columnRows.append({textOf(q, "Colonna"), textOf(q, "Polizza"), textOf(q, "Quietanza"),
                                 textOf(q, "DescrizioneOperazione"), amountOf(q, "ColonnaEntrata"),
                                 amountOf(q, "ColonnaUscita"), textOf(q, "Spef"),
                                 textOf(q, "CausaleMastrino")});
        });
    KeyedRows(QStringLiteral("Titoli"),
              names({"Polizza", "Quietanza", "Ramo", "Scadenza", "Zona", "DataIncasso", "Premio",
                     "Mora", "NumeroIp", "Cognome", "R23", "Esito"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            PremiumBill bill;
            bill.policy = textOf(q, "Polizza");
            bill.bill = textOf(q, "Quietanza");
            bill.branch = textOf(q, "Ramo");
            bill.due = dateOf(q, "Scadenza");
            bill.zone = textOf(q, "Zona");
            bill.premium = amountOf(q, "Premio");
            bill.lateFee = amountOf(q, "Mora");
            bill.ipNumber = textOf(q, "NumeroIp");
            bill.outcome = textOf(q, "Esito");
            r.bills.append(
                {bill, textOf(q, "Cognome"), dateOf(q, "DataIncasso"), textOf(q, "R23")});
        });
    KeyedRows(QStringLiteral("Finanziario"),
              names({"ABICAB", "NumeroCC", "Ragioneria", "DataValuta", "DataEC", "ContanteLire",
                     "ContanteEuro", "AssegnoLire", "AssegnoEuro", "CausaleMastrino"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            r.money.append({textOf(q, "ABICAB"), textOf(q, "NumeroCC"),
                            q.integer(QStringLiteral("Ragioneria")), dateOf(q, "DataValuta"),
                            dateOf(q, "DataEC"), amountOf(q, "ContanteLire"),
                            amountOf(q, "ContanteEuro"), amountOf(q, "AssegnoLire"),
                            amountOf(q, "AssegnoEuro"), textOf(q, "CausaleMastrino")});
        });
    KeyedRows(QStringLiteral("Assegni"),
              names({"ABI", "CAB", "NumeroAssegno", "TipoPagamento", "DataAssegno", "Banca",
                     "Filiale", "ImportoLire", "ImportoEuro"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            r.cheques.append({textOf(q, "ABI"), textOf(q, "CAB"), textOf(q, "NumeroAssegno"),
                              textOf(q, "TipoPagamento"), dateOf(q, "DataAssegno"),
                              textOf(q, "Banca"), textOf(q, "Filiale"), amountOf(q, "ImportoLire"),
                              amountOf(q, "ImportoEuro")});
        });
    KeyedRows(QStringLiteral("PagamentiCarta"),
              names({"Circuito", "Terminale", "NumeroOperazione", "CodiceAutorizzazione",
                     "UltimeCifre", "Importo"}),
              desk, number, day)
        .forEach([&](const Query &q) {
            r.cards.append({textOf(q, "Circuito"), textOf(q, "Terminale"),
                            textOf(q, "NumeroOperazione"), textOf(q, "CodiceAutorizzazione"),
                            textOf(q, "UltimeCifre"), amountOf(q, "Importo")});
        });
    // Typed as the fields are, whatever form the engine keeps them in: a reversal writes them
    // again as values, not as the engine's text.
    const store::Database &books = store::Database::of(FondoDat);
    const store::TableDef &coge = *store::Schema::find(QStringLiteral("Coge"));
    KeyedRows(QStringLiteral("Coge"), ledgerEntryFields(), desk, number, day)
        .forEach([&](const Query &q) {
            LedgerEntry entry;
            for (const QString &field : ledgerEntryFields())
                entry.fields.insert(
                    field, books.fromStored(coge.fields[coge.indexOf(field)], q.value(field)));
            r.ledger.append(entry);
        });
    return r;
}

} // namespace desk::posting
