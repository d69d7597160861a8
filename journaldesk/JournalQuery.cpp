#include "JournalQuery.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"

namespace desk::journaldesk {

using store::FondoDat;
using store::Query;

namespace {

// The same registration key in the rows of another table.
QString sameRegistration(const QString &alias)
{
    return QStringLiteral("%1.Cassa = Movimenti.Cassa AND %1.NumeroRegistrazione = "
                          "Movimenti.NumeroRegistrazione AND %1.DataRegistrazione = "
                          "Movimenti.DataRegistrazione")
        .arg(alias);
}

// LIKE's own characters typed by the operator stand for themselves.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The registrations a search finds first (a SELECT of their keys), then joined to Movimenti by
// key. SQLite's CROSS JOIN keeps this order instead of scanning the desk's days and testing each
// against the list; PostgreSQL's planner finds it from a plain join.
QString foundFirst(const QString &keys)
{
    const bool sqlite =
        store::Database::of(QString::fromLatin1(FondoDat)).driver() == store::Driver::Sqlite;
    return QStringLiteral("(%1) AS Trovate %2 Movimenti ON Movimenti.Cassa = Trovate.Cassa AND "
                          "Movimenti.NumeroRegistrazione = Trovate.NumeroRegistrazione AND "
                          "Movimenti.DataRegistrazione = Trovate.DataRegistrazione")
        .arg(keys, sqlite ? QLatin1String("CROSS JOIN") : QLatin1String("JOIN"));
}

// The text typed as one phrase of a full-text match: its own quotes doubled, every other
// character standing for itself.
QString quotedPhrase(const QString &text)
{
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

// The condition of a search, the rows it starts from and its values; false when the text typed
// cannot be found.
bool addSearch(const JournalFilter &filter, QString &from, QString &where, QVariantMap &values)
{
    const QString typed = filter.searched.trimmed();
    switch (filter.search) {
    case JournalFilter::Search::All:
        return true;
    case JournalFilter::Search::Number: {
        bool ok = false;
        const int number = typed.toInt(&ok);
        where += QStringLiteral(" AND Movimenti.NumeroRegistrazione = :Numero");
        values.insert(QStringLiteral("Numero"), number);
        return ok;
    }
    case JournalFilter::Search::Policy: {
        // Driven by the policy's indexes, the registrations then found by their key: a policy
        // has few registrations however many the desk has.
        from = foundFirst(QStringLiteral(
            "SELECT Cassa, DataRegistrazione, NumeroRegistrazione FROM Colonne WHERE Polizza = "
            ":PolizzaColonne UNION SELECT Cassa, DataRegistrazione, NumeroRegistrazione FROM "
            "Titoli WHERE Polizza = :PolizzaTitoli"));
        values.insert(QStringLiteral("PolizzaColonne"), typed.toUpper());
        values.insert(QStringLiteral("PolizzaTitoli"), typed.toUpper());
        return !typed.isEmpty();
    }
    case JournalFilter::Search::PayerOrDescription: {
        store::Database &db = store::Database::of(QString::fromLatin1(FondoDat));
        const QString folded = store::Schema::lettersFoldedText(typed);
        const QString pattern = containsPattern(folded);
        const QString description = store::Schema::lettersFoldedColumn(
            db, QStringLiteral("Movimenti.DescrizioneOperazione"));
        const QString payer =
            store::Schema::lettersFoldedColumn(db, QStringLiteral("Titoli.Cognome"));
        // Trigrams cannot find fewer than three letters: those scan the desk's days.
        if (typed.size() >= 3 && store::Schema::hasTextIndex(db)) {
            if (db.driver() == store::Driver::Postgres) {
                // The conditions the trigram indexes answer; the rows they find are those sought.
                from = foundFirst(QStringLiteral("SELECT Cassa, DataRegistrazione, "
                                                 "NumeroRegistrazione FROM Movimenti WHERE %1 "
                                                 "LIKE :Descrizione ESCAPE '!' UNION SELECT "
                                                 "Cassa, DataRegistrazione, NumeroRegistrazione "
                                                 "FROM Titoli WHERE %2 LIKE :Pagante ESCAPE '!'")
                                      .arg(description, payer));
                values.insert(QStringLiteral("Descrizione"), pattern);
                values.insert(QStringLiteral("Pagante"), pattern);
                return true;
            }
            // The registrations the full-text index finds, each then tested as the scan tests
            // it: a row of the index left from rows since replaced never shows a registration
            // that lacks the text.
            from = foundFirst(QStringLiteral("SELECT DISTINCT Cassa, DataRegistrazione, "
                                             "NumeroRegistrazione FROM %1 WHERE %1 MATCH :Frase")
                                  .arg(QLatin1String(store::Schema::TextIndex)));
            values.insert(QStringLiteral("Frase"), quotedPhrase(typed));
        }
        where += QStringLiteral(" AND (%1 LIKE :Descrizione ESCAPE '!' OR EXISTS (SELECT "
                                "1 FROM Titoli WHERE %2 AND %3 LIKE :Pagante ESCAPE '!'))")
                     .arg(description, sameRegistration(QStringLiteral("Titoli")), payer);
        values.insert(QStringLiteral("Descrizione"), pattern);
        values.insert(QStringLiteral("Pagante"), pattern);
        return !typed.isEmpty();
    }
    case JournalFilter::Search::Approval:
        // Through the approval code's index: a code names one payment of one registration.
        from = foundFirst(QStringLiteral("SELECT DISTINCT Cassa, DataRegistrazione, "
                                         "NumeroRegistrazione FROM PagamentiCarta WHERE "
                                         "CodiceAutorizzazione = :Autorizzazione"));
        values.insert(QStringLiteral("Autorizzazione"), typed.toUpper());
        return !typed.isEmpty();
    case JournalFilter::Search::Amount: {
        bool ok = false;
        const double amount = qAbs(store::parseNumber(typed, &ok));
        // Half a cent either way: the books hold amounts as floating point.
        where += QStringLiteral(" AND (TotaleOperazione BETWEEN :Da AND :A OR TotaleOperazione "
                                "BETWEEN :DaOpposto AND :AOpposto)");
        values.insert(QStringLiteral("Da"), amount - 0.005);
        values.insert(QStringLiteral("A"), amount + 0.005);
        values.insert(QStringLiteral("DaOpposto"), -amount - 0.005);
        values.insert(QStringLiteral("AOpposto"), -amount + 0.005);
        return ok && !typed.isEmpty();
    }
    }
    return false;
}

} // namespace

QList<JournalLine> readJournalPage(const JournalFilter &filter,
                                   const std::optional<JournalLine> &after, int rows)
{
    // The key's fields named with their table: a search may join the registrations to another.
    QString from = QStringLiteral("Movimenti");
    QString where = QStringLiteral(
        "Movimenti.Cassa = :Cassa AND Movimenti.DataRegistrazione BETWEEN :Dal AND :Al");
    QVariantMap values{{QStringLiteral("Cassa"), filter.desk},
                       {QStringLiteral("Dal"), filter.from},
                       {QStringLiteral("Al"), filter.to},
                       {QStringLiteral("Righe"), rows}};
    if (after) {
        // Row values, so that the index starts right after the last line instead of counting
        // its way there.
        where += QStringLiteral(" AND (Movimenti.DataRegistrazione, Movimenti.NumeroRegistrazione) "
                                "< (:UltimaData, :UltimoNumero)");
        values.insert(QStringLiteral("UltimaData"), after->date);
        values.insert(QStringLiteral("UltimoNumero"), after->number);
    }
    if (!addSearch(filter, from, where, values))
        return {};

    Query query(QString::fromLatin1(FondoDat),
                QStringLiteral("SELECT Movimenti.Cassa, Movimenti.NumeroRegistrazione, "
                               "Movimenti.DataRegistrazione, OraOperazione, CausaleMastrino, "
                               "DescrizioneOperazione, Agente, TotaleOperazione, Storno, Stornato "
                               "FROM %1 WHERE %2 ORDER BY Movimenti.Cassa DESC, "
                               "Movimenti.DataRegistrazione DESC, Movimenti.NumeroRegistrazione "
                               "DESC LIMIT :Righe")
                    .arg(from, where));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bind(it.key(), it.value());
    QList<JournalLine> lines;
    for (query.open(); query.onRow(); query.next()) {
        JournalLine line;
        line.desk = query.integer(QStringLiteral("Cassa"));
        line.number = query.integer(QStringLiteral("NumeroRegistrazione"));
        line.date = query.value(QStringLiteral("DataRegistrazione")).toDate();
        line.time = query.value(QStringLiteral("OraOperazione")).toTime();
        line.reason = query.text(QStringLiteral("CausaleMastrino")).trimmed();
        line.description = query.text(QStringLiteral("DescrizioneOperazione")).trimmed();
        line.agent = query.text(QStringLiteral("Agente")).trimmed();
        line.total = query.number(QStringLiteral("TotaleOperazione"));
        line.reversing = query.value(QStringLiteral("Storno")).toBool();
        line.reversed = query.value(QStringLiteral("Stornato")).toBool();
        lines.append(line);
    }
    query.close();
    return lines;
}

} // namespace desk::journaldesk
