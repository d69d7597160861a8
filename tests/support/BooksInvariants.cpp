/*
 * Reads the posted books back through SQL and turns each broken rule into a line of text, so an
 * empty list from violations() means the books hold together. A test builds the object with its
 * desk and starting counter, chains the expect and allow calls, then asks for the violations. The
 * checks share no query, only the output list and the settings stored by those calls. A failed
 * read adds its own line and ends just that read, and the remaining checks still run.
 */
#include "BooksInvariants.h"

#include "runtime/store/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace desk::store;

namespace desk::test {

namespace {

// The tables whose rows belong to a registration and carry its key.
const QStringList RegistrationRows{"Colonne", "Finanziario", "Assegni", "Titoli", "Coge"};

// Expects the dependent table under the alias r and the header table Movimenti under m; each query
// that embeds this text has to use those two aliases. All three columns make up the key, so a
// number reused on another date is another registration.
const QString SameRegistration =
    QStringLiteral("r.Cassa = m.Cassa AND r.NumeroRegistrazione = m.NumeroRegistrazione AND "
                   "r.DataRegistrazione = m.DataRegistrazione");

// Runs a read on the books; a failed read is itself reported, never taken for whole books.
bool run(QSqlQuery &q, const QString &sql, QStringList &out)
{
    if (q.exec(sql))
        return true;
    out << QStringLiteral("lettura non riuscita: %1 (%2)").arg(q.lastError().text(), sql);
    return false;
}

// Reads the key by position: a query whose rows are passed here must select desk, number and date
// as its first three columns, in that order.
QString registration(const QSqlQuery &q)
{
    return QStringLiteral("cassa %1 n. %2 del %3")
        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
}

} // namespace

// The counter is the last number used before the test, not the first one expected: a start of 41
// makes 42 the first valid number.
BooksInvariants::BooksInvariants(int cashDesk, int counterAtStart)
    : m_cashDesk(cashDesk), m_counterAtStart(counterAtStart)
{
}

// Replaces the whole shape, so counts left at -1 in a second call become free again, whatever the
// first call asked for.
BooksInvariants &BooksInvariants::expectShape(const RegistrationShape &shape)
{
    m_shape = shape;
    return *this;
}

// Adds to the numbers of earlier calls, so the lists of several posting processes can be handed
// over one by one, in whatever order.
BooksInvariants &BooksInvariants::expectPosted(const QList<int> &numbers)
{
    m_reported += numbers;
    return *this;
}

BooksInvariants &BooksInvariants::allowEmptyRegistrations()
{
    m_allowEmpty = true;
    return *this;
}

// Sets the allowance rather than adding to it; the last call counts.
BooksInvariants &BooksInvariants::allowForcedSquarings(int count)
{
    m_forcedSquarings = count;
    return *this;
}

// The order of the calls is the order of the lines in the result. Each check only appends, so one
// broken registration may show up under several of them.
QStringList BooksInvariants::violations() const
{
    QStringList out;
    checkOrphans(out);
    checkNumbers(out);
    checkWhole(out);
    checkAgreement(out);
    checkReversals(out);
    return out;
}

// Gives -1 when the read fails, which a caller can tell from 0, a desk with no postings. The error
// text is dropped here; violations() is the call that reports it.
int BooksInvariants::postedCount() const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    QStringList ignored;
    if (!run(q,
             QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Cassa = %1 AND "
                            "NumeroRegistrazione <> 0")
                 .arg(m_cashDesk),
             ignored) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

// Looks at the rows of every desk, not only the one under test. A row with a NULL in its key
// matches no header, since NULL equals nothing in SQL, and so counts as an orphan. Grouping by key
// gives one line per table and lost header, with the number of its rows.
void BooksInvariants::checkOrphans(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    for (const QString &table : RegistrationRows) {
        const QString sql = QStringLiteral("SELECT r.Cassa, r.NumeroRegistrazione, "
                                           "r.DataRegistrazione, COUNT(*) FROM %1 r WHERE NOT "
                                           "EXISTS (SELECT 1 FROM Movimenti m WHERE %2) "
                                           "GROUP BY r.Cassa, r.NumeroRegistrazione, "
                                           "r.DataRegistrazione")
                                .arg(table, SameRegistration);
        if (!run(q, sql, out))
            continue;
        while (q.next())
            out << QStringLiteral("%1: %2 righe senza testata (%3)")
                       .arg(table, q.value(3).toString(), registration(q));
    }
}

// Walks the desk's numbers in ascending order. With a start of 0 and the numbers 1, 2, 2, 4, the
// second 2 is reported as a duplicate and leaves 3 expected; 4 is then reported as a break, and
// the counter has to stand at 4.
void BooksInvariants::checkNumbers(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    if (!run(q,
             QStringLiteral("SELECT NumeroRegistrazione FROM Movimenti WHERE Cassa = %1 AND "
                            "NumeroRegistrazione <> 0 ORDER BY NumeroRegistrazione")
                 .arg(m_cashDesk),
             out))
        return;
    QList<int> numbers;
    while (q.next())
        numbers << q.value(0).toInt();

    // Unique and gap-free: exactly the numbers after the starting counter, each once.
    int expected = m_counterAtStart + 1;
    // The list comes sorted from the query, which puts duplicates side by side here and is also
    // what the binary search below relies on.
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0 && numbers[i] == numbers[i - 1]) {
            out << QStringLiteral("numero %1 usato più volte").arg(numbers[i]);
            continue;
        }
        if (numbers[i] != expected)
            out << QStringLiteral("numerazione interrotta: atteso %1, trovato %2")
                       .arg(expected)
                       .arg(numbers[i]);
        // Going on from the number found, not from the one expected, reports a gap once instead of
        // again for each later number.
        expected = numbers[i] + 1;
    }
    // With nothing posted the counter must still stand where the test started.
    const int highest = numbers.isEmpty() ? m_counterAtStart : numbers.last();

    // The desk number is part of the column name, so desk 1 reads NumRegCassa1. The query object
    // is reused, which is fine because its earlier rows were already copied into the list.
    if (run(q, QStringLiteral("SELECT NumRegCassa%1 FROM IntestazioneAgenzia").arg(m_cashDesk),
            out)) {
        if (!q.next())
            out << QStringLiteral("manca il record dell'agenzia");
        else if (q.value(0).toInt() != highest)
            out << QStringLiteral("contatore della cassa %1 a %2, numero più alto registrato %3")
                       .arg(m_cashDesk)
                       .arg(q.value(0).toInt())
                       .arg(highest);
    }

    for (int number : m_reported) {
        if (!std::binary_search(numbers.cbegin(), numbers.cend(), number))
            out << QStringLiteral("registrazione %1 data per fatta ma assente").arg(number);
    }
}

// Counts the dependent rows of each header of the desk in subqueries, so a header with no rows
// still comes back, with zeros. Headers numbered 0 are read here too, unlike in checkNumbers.
void BooksInvariants::checkWhole(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    // The third placeholder takes an extra condition, or an empty string where all rows of the
    // table count.
    const QString count = QStringLiteral("(SELECT COUNT(*) FROM %1 r WHERE %2%3)");
    // Result columns 3 to 7 are the rows in Colonne, Finanziario and Assegni, the drawer rows of
    // Finanziario, and Titoli; 8 is the total. The loop reads them by position, so a change in the
    // order here must be made there as well.
    const QString sql =
        QStringLiteral("SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione, %1, %2, %3, "
                       "%4, %5, m.TotaleOperazione FROM Movimenti m WHERE m.Cassa = %6")
            .arg(count.arg(QStringLiteral("Colonne"), SameRegistration, QString()),
                 count.arg(QStringLiteral("Finanziario"), SameRegistration, QString()),
                 count.arg(QStringLiteral("Assegni"), SameRegistration, QString()),
                 count.arg(QStringLiteral("Finanziario"), SameRegistration,
                           QStringLiteral(" AND r.ABICAB = '000000001'")),
                 count.arg(QStringLiteral("Titoli"), SameRegistration, QString()))
            .arg(m_cashDesk);
    if (!run(q, sql, out))
        return;
    // A negative expectation fits any count: -1 against 3 passes, while 2 against 3 differs.
    auto differs = [](int expected, int found) { return expected >= 0 && expected != found; };
    while (q.next()) {
        const int columns = q.value(3).toInt();
        const int settlements = q.value(4).toInt();
        const int cheques = q.value(5).toInt();
        // Only a header with no row in any of the four tables and a zero total is let through. One
        // with a total but no rows, or with a lone Titoli row, goes on to the checks below.
        if (m_allowEmpty && columns + settlements + cheques + q.value(7).toInt() == 0 &&
            q.value(8).toDouble() == 0.0)
            continue;
        // A registration without column rows is broken even when the shape leaves that count free.
        if (columns == 0 || differs(m_shape.columns, columns) ||
            differs(m_shape.settlements, settlements) || differs(m_shape.cheques, cheques))
            out << QStringLiteral("%1 incompleta: %2 righe di colonna, %3 finanziarie, %4 assegni")
                       .arg(registration(q))
                       .arg(columns)
                       .arg(settlements)
                       .arg(cheques);
        // Drawer rows are also part of the settlements count, so this catches a doubled drawer row
        // when the shape leaves that count free.
        if (q.value(6).toInt() > 1)
            out << QStringLiteral("%1: %2 righe di cassetto")
                       .arg(registration(q), q.value(6).toString());
    }
}

} // namespace desk::test

namespace desk::test {

namespace {

// Rounds to whole cents so that binary fractions compare cleanly: 0.1 + 0.2 times 100 is slightly
// over 30 and gives 30.
qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

} // namespace

// The rules the programs post by: the header's total is what the columns moved before any
// compensation; the columns' net, compensation included, is settled in Euro, the Lire at the
// agency's rate, to the cent, unless the operator forced the difference open.
void BooksInvariants::checkAgreement(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    // The rate is needed before any Lire can be converted. An empty agency table ends the check
    // without a line of its own, since checkNumbers already reports the missing record.
    if (!run(q, QStringLiteral("SELECT ValoreEuro FROM IntestazioneAgenzia"), out) || !q.next())
        return;
    const double euroRate = q.value(0).toDouble();
    // Both fields must match for a row to count as compensation. If either is NULL the CASE falls
    // to its ELSE branch, and the row is summed like an ordinary one.
    const QString compensation =
        QStringLiteral("r.Polizza = '99999999' AND r.Quietanza = '9999999999'");
    // COALESCE keeps a row with only one side filled in; without it the difference would be NULL
    // and SUM would skip the row.
    const QString net = QStringLiteral("COALESCE(r.ColonnaEntrata, 0) - COALESCE(r.ColonnaUscita, 0)");
    const QString sql =
        QStringLiteral(
            "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione, m.TotaleOperazione, "
            "(SELECT COALESCE(SUM(CASE WHEN %1 THEN 0 ELSE %2 END), 0) FROM Colonne r WHERE %3), "
            "(SELECT COALESCE(SUM(%2), 0) FROM Colonne r WHERE %3), "
            "(SELECT COALESCE(SUM(COALESCE(r.ContanteEuro, 0) + COALESCE(r.AssegnoEuro, 0)), 0) "
            "FROM Finanziario r WHERE %3), "
            "(SELECT COALESCE(SUM(COALESCE(r.ContanteLire, 0) + COALESCE(r.AssegnoLire, 0)), 0) "
            "FROM Finanziario r WHERE %3) "
            "FROM Movimenti m WHERE m.Cassa = %4 ORDER BY m.NumeroRegistrazione")
            .arg(compensation, net, SameRegistration)
            .arg(m_cashDesk);
    if (!run(q, sql, out))
        return;
    QStringList unsquared;
    while (q.next()) {
        const double total = q.value(3).toDouble();
        const double withoutCompensation = q.value(4).toDouble();
        const double owed = q.value(5).toDouble();
        // Lire are divided by the rate: at 1936.27, 10000 Lire make 5.1646 Euro.
        const double settled = q.value(6).toDouble() + q.value(7).toDouble() / euroRate;
        if (cents(total) != cents(withoutCompensation))
            out << QStringLiteral("%1: totale %2, colonne %3")
                       .arg(registration(q))
                       .arg(total, 0, 'f', 2)
                       .arg(withoutCompensation, 0, 'f', 2);
        // The difference is rounded, not each side. Owing 5.16 against a settled 5.1646 leaves
        // -0.0046, which rounds to 0 cents and counts as squared.
        if (cents(owed - settled) != 0)
            unsquared << QStringLiteral("%1: colonne %2, regolato %3")
                             .arg(registration(q))
                             .arg(owed, 0, 'f', 2)
                             .arg(settled, 0, 'f', 2);
    }
    // Which registrations were forced can't be told from the rows, so they are collected first and
    // only their number is judged. With one allowed and two found, both are listed.
    if (unsquared.size() > m_forcedSquarings)
        out << QStringLiteral("%1 registrazioni non quadrate, %2 forzate dall'operatore: %3")
                   .arg(unsquared.size())
                   .arg(m_forcedSquarings)
                   .arg(unsquared.join(QStringLiteral("; ")));
}

} // namespace desk::test

namespace desk::test {

// Gives -1 when the read fails, as postedCount does.
int BooksInvariants::reversedCount() const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    QStringList ignored;
    if (!run(q,
             QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Cassa = %1 AND Stornato")
                 .arg(m_cashDesk),
             ignored) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

// Reversals come in pairs: as many registrations marked reversed as reversing ones, and a
// reversal's total the opposite of the registration it names.
void BooksInvariants::checkReversals(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    if (!run(q,
             QStringLiteral("SELECT SUM(CASE WHEN Storno THEN 1 ELSE 0 END), SUM(CASE WHEN "
                            "Stornato THEN 1 ELSE 0 END), SUM(CASE WHEN Storno THEN "
                            "TotaleOperazione ELSE 0 END), SUM(CASE WHEN Stornato THEN "
                            "TotaleOperazione ELSE 0 END) FROM Movimenti WHERE Cassa = %1")
                 .arg(m_cashDesk),
             out) ||
        !q.next())
        return;
    if (q.value(0).toInt() != q.value(1).toInt())
        out << QStringLiteral("%1 storni per %2 registrazioni stornate")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt());
    if (cents(q.value(2).toDouble() + q.value(3).toDouble()) != 0)
        out << QStringLiteral("gli storni (%1) non annullano le registrazioni stornate (%2)")
                   .arg(q.value(2).toDouble(), 0, 'f', 2)
                   .arg(q.value(3).toDouble(), 0, 'f', 2);
}

} // namespace desk::test
