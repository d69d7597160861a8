/*
 * Reads the books back after registrations were posted and describes each broken rule in a line of
 * text. A test states what it expects through the chained setters, then violations() runs the
 * checks one after another on a single list, which stays empty when they find nothing. Some checks
 * go through readBooks, which gathers the rows of the tables under their registration's key; the
 * others query Movimenti directly. Orphan rows are looked for at every desk, the remaining rules
 * only at the desk given to the constructor.
 */
#include "BooksInvariants.h"

#include "posting/PostingRules.h"
#include "posting/Registration.h"
#include "runtime/store/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <tuple>

using namespace desk::store;

namespace desk::test {

namespace {

// Runs a read on the books; a failed read is itself reported, never taken for whole books.
bool run(QSqlQuery &q, const QString &sql, QStringList &out)
{
    if (q.exec(sql))
        return true;
    out << QStringLiteral("lettura non riuscita: %1 (%2)").arg(q.lastError().text(), sql);
    return false;
}

// A registration's key as the tables hold it: desk, number, date as text.
using Key = std::tuple<int, int, QString>;

// Relies on the query selecting the three key columns first and in this order; the other values
// start at column 3.
Key keyOf(const QSqlQuery &q)
{
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
}

QString registration(const Key &key)
{
    return QStringLiteral("cassa %1 n. %2 del %3")
        .arg(std::get<0>(key))
        .arg(std::get<1>(key))
        .arg(std::get<2>(key));
}

// Whole cents take the binary noise out of comparisons: 0.1 + 0.2 and 0.3 both give 30.
qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

// What one registration wrote, added up here row by row from each table read plainly: the
// oracle computes nothing in the engine, so it does not share the check's statements.
struct Written
{
    // Stays false when only detail rows created the entry, which is how checkOrphans recognises
    // them.
    bool header = false;
    double total = 0;
    int columns = 0;
    int settlements = 0;
    // Settlement rows on the drawer's own ABICAB, counted in settlements too.
    int drawers = 0;
    int cheques = 0;
    int bills = 0;
    int ledger = 0;
    double withoutCompensation = 0; // the columns' net, the compensation row left out
    double owed = 0;                // the columns' net
    double settledEuro = 0;
    // Kept in Lire, since the rate is read only later, by checkAgreement.
    double settledLire = 0;
};

double number(const QSqlQuery &q, int column)
{
    return q.value(column).isNull() ? 0.0 : q.value(column).toDouble();
}

// Every registration of the books, headers and rows alike, by key, the tables read as of one
// moment: other workstations may be posting meanwhile.
std::map<Key, Written> readBooks(QStringList &out)
{
    std::map<Key, Written> books;
    // Has to exist before the first query and last until the return: a registration posted between
    // the reads of Movimenti and Colonne would otherwise look like rows without a header.
    const ReadSnapshot snapshot(FondoDat);
    QSqlQuery q(Database::of(FondoDat).connection());
    q.setForwardOnly(true);
    const QString key = QStringLiteral("Cassa, NumeroRegistrazione, DataRegistrazione");
    // A failed read adds its line to the list and the remaining tables are still read. Its rows
    // are then missing from the map, so further lines may follow from it: without Movimenti, all
    // detail rows look like orphans.
    if (run(q, QStringLiteral("SELECT %1, TotaleOperazione FROM Movimenti").arg(key), out))
        while (q.next()) {
            // The lookup creates the entry if the key is new, here and for the detail tables, so a
            // registration appears whichever table knows it.
            Written &written = books[keyOf(q)];
            written.header = true;
            written.total = number(q, 3);
        }
    if (run(q,
            QStringLiteral("SELECT %1, ColonnaEntrata, ColonnaUscita, Polizza, Quietanza FROM "
                           "Colonne")
                .arg(key),
            out))
        while (q.next()) {
            Written &written = books[keyOf(q)];
            // Entrata less Uscita, so money paid out is negative.
            const double net = number(q, 3) - number(q, 4);
            ++written.columns;
            written.owed += net;
            // Only a row matching both policy and bill is the compensation; one that matches just
            // one of them still counts in the total.
            if (q.value(5).toString() != posting::CompensationPolicy ||
                q.value(6).toString() != posting::CompensationBill)
                written.withoutCompensation += net;
        }
    if (run(q,
            QStringLiteral("SELECT %1, ABICAB, ContanteEuro, AssegnoEuro, ContanteLire, "
                           "AssegnoLire FROM Finanziario")
                .arg(key),
            out))
        while (q.next()) {
            Written &written = books[keyOf(q)];
            ++written.settlements;
            if (q.value(3).toString() == posting::DrawerAbiCab)
                ++written.drawers;
            written.settledEuro += number(q, 4) + number(q, 5);
            written.settledLire += number(q, 6) + number(q, 7);
        }
    // These tables are only counted: each name is paired with the member of Written that its rows
    // increment.
    for (const auto &[table, count] : {std::pair{QStringLiteral("Assegni"), &Written::cheques},
                                       std::pair{QStringLiteral("Titoli"), &Written::bills},
                                       std::pair{QStringLiteral("Coge"), &Written::ledger}})
        if (run(q, QStringLiteral("SELECT %1 FROM %2").arg(key, table), out))
            while (q.next())
                ++(books[keyOf(q)].*count);
    return books;
}

} // namespace

// The counter is the last number used before the test. checkNumbers takes all the desk's numbered
// registrations, so there must be none from before, or they are reported as breaks in the
// numbering.
BooksInvariants::BooksInvariants(int desk, int counterAtStart)
    : m_desk(desk), m_counterAtStart(counterAtStart)
{
}

// A negative count in the shape leaves that kind of row unchecked, while 0 demands that there be
// none.
BooksInvariants &BooksInvariants::expectShape(const RegistrationShape &shape)
{
    m_shape = shape;
    return *this;
}

// Numbers add up over several calls, whereas the shape and the count of forced squarings are
// replaced.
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

// An upper limit, not an exact count: fewer unsquared registrations than this also pass.
BooksInvariants &BooksInvariants::allowForcedSquarings(int count)
{
    m_forcedSquarings = count;
    return *this;
}

// Each check reads the books anew, with no snapshot spanning them all, so the desk's posting
// should be over before the call.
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

// Returns -1 when the read fails, so that a failure is not taken for a desk without registrations.
// Headers numbered 0 are not counted.
int BooksInvariants::postedCount() const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    QStringList ignored;
    if (!run(q,
             QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Cassa = %1 AND "
                            "NumeroRegistrazione <> 0")
                 .arg(m_desk),
             ignored) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

void BooksInvariants::checkOrphans(QStringList &out) const
{
    for (const auto &[key, written] : readBooks(out)) {
        if (written.header)
            continue;
        const auto orphans = [&](const QString &table, int rows) {
            if (rows > 0)
                out << QStringLiteral("%1: %2 righe senza testata (%3)")
                           .arg(table)
                           .arg(rows)
                           .arg(registration(key));
        };
        orphans(QStringLiteral("Colonne"), written.columns);
        orphans(QStringLiteral("Finanziario"), written.settlements);
        orphans(QStringLiteral("Assegni"), written.cheques);
        orphans(QStringLiteral("Titoli"), written.bills);
        orphans(QStringLiteral("Coge"), written.ledger);
    }
}

void BooksInvariants::checkNumbers(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    if (!run(q,
             QStringLiteral("SELECT NumeroRegistrazione FROM Movimenti WHERE Cassa = %1 AND "
                            "NumeroRegistrazione <> 0 ORDER BY NumeroRegistrazione")
                 .arg(m_desk),
             out))
        return;
    QList<int> numbers;
    while (q.next())
        numbers << q.value(0).toInt();

    // Unique and gap-free: exactly the numbers after the starting counter, each once.
    int expected = m_counterAtStart + 1;
    // Starting from counter 10, the numbers 11, 12, 12, 14 give two lines: 12 used twice, then 14
    // found where 13 was expected. Expectation restarts after the number found, so one gap is
    // reported once and not again for every number that follows.
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0 && numbers[i] == numbers[i - 1]) {
            out << QStringLiteral("numero %1 usato più volte").arg(numbers[i]);
            continue;
        }
        if (numbers[i] != expected)
            out << QStringLiteral("numerazione interrotta: atteso %1, trovato %2")
                       .arg(expected)
                       .arg(numbers[i]);
        expected = numbers[i] + 1;
    }
    // With nothing posted, the agency's counter must still be at its starting value.
    const int highest = numbers.isEmpty() ? m_counterAtStart : numbers.last();

    // Each desk has its own column, NumRegCassa2 for desk 2. Comparing it with the highest number
    // also finds a number consumed at the very end without a registration, which the loop above
    // cannot see.
    if (run(q, QStringLiteral("SELECT NumRegCassa%1 FROM IntestazioneAgenzia").arg(m_desk), out)) {
        if (!q.next())
            out << QStringLiteral("manca il record dell'agenzia");
        else if (q.value(0).toInt() != highest)
            out << QStringLiteral("contatore della cassa %1 a %2, numero più alto registrato %3")
                       .arg(m_desk)
                       .arg(q.value(0).toInt())
                       .arg(highest);
    }

    for (int number : m_reported) {
        // The binary search relies on the ORDER BY of the query above.
        if (!std::binary_search(numbers.cbegin(), numbers.cend(), number))
            out << QStringLiteral("registrazione %1 data per fatta ma assente").arg(number);
    }
}

void BooksInvariants::checkWhole(QStringList &out) const
{
    auto differs = [](int expected, int found) { return expected >= 0 && expected != found; };
    for (const auto &[key, written] : readBooks(out)) {
        // Rows without a header are already reported by checkOrphans.
        if (!written.header || std::get<0>(key) != m_desk)
            continue;
        // Only a header with a zero total and no columns, settlements, cheques or bills passes as
        // empty; ledger rows are not considered.
        if (m_allowEmpty &&
            written.columns + written.settlements + written.cheques + written.bills == 0 &&
            written.total == 0.0)
            continue;
        // A registration without columns is incomplete even when no shape was given.
        if (written.columns == 0 || differs(m_shape.columns, written.columns) ||
            differs(m_shape.settlements, written.settlements) ||
            differs(m_shape.cheques, written.cheques))
            out << QStringLiteral("%1 incompleta: %2 righe di colonna, %3 finanziarie, %4 assegni")
                       .arg(registration(key))
                       .arg(written.columns)
                       .arg(written.settlements)
                       .arg(written.cheques);
        if (written.drawers > 1)
            out << QStringLiteral("%1: %2 righe di cassetto")
                       .arg(registration(key))
                       .arg(written.drawers);
    }
}

} // namespace desk::test

namespace desk::test {

// The rules the programs post by: the header's total is what the columns moved before any
// compensation; the columns' net, compensation included, is settled in Euro, the Lire at the
// agency's rate, to the cent, unless the operator forced the difference open.
void BooksInvariants::checkAgreement(QStringList &out) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    // Without an agency record there is no rate to convert with; checkNumbers is the one that
    // reports the missing record.
    if (!run(q, QStringLiteral("SELECT ValoreEuro FROM IntestazioneAgenzia"), out) || !q.next())
        return;
    const double euroRate = q.value(0).toDouble();
    QStringList unsquared;
    for (const auto &[key, written] : readBooks(out)) {
        if (!written.header || std::get<0>(key) != m_desk)
            continue;
        // At a rate of 1936.27, 10 Euro and 19362.70 Lire settle 20 Euro.
        const double settled = written.settledEuro + written.settledLire / euroRate;
        // With columns of 100 and a compensation of -30, the header must say 100 while the
        // settlement must come to 70.
        if (cents(written.total) != cents(written.withoutCompensation))
            out << QStringLiteral("%1: totale %2, colonne %3")
                       .arg(registration(key))
                       .arg(written.total, 0, 'f', 2)
                       .arg(written.withoutCompensation, 0, 'f', 2);
        // The difference is rounded, not the two sides, because converted Lire rarely fall on a
        // whole cent. 10000 Lire at 1936.27 are 5.1646: against 5.16 the difference rounds to 0
        // and passes, against 5.17 it rounds to a cent and is reported.
        if (cents(written.owed - settled) != 0)
            unsquared << QStringLiteral("%1: colonne %2, regolato %3")
                             .arg(registration(key))
                             .arg(written.owed, 0, 'f', 2)
                             .arg(settled, 0, 'f', 2);
    }
    // The books are not asked which differences the operator forced, so only their number is
    // compared; once it is exceeded, all the unsquared registrations are listed, the forced ones
    // included.
    if (unsquared.size() > m_forcedSquarings)
        out << QStringLiteral("%1 registrazioni non quadrate, %2 forzate dall'operatore: %3")
                   .arg(unsquared.size())
                   .arg(m_forcedSquarings)
                   .arg(unsquared.join(QStringLiteral("; ")));
}

} // namespace desk::test

namespace desk::test {

// Counts the registrations marked Stornato, not the reversing ones; -1 means the read failed.
int BooksInvariants::reversedCount() const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    QStringList ignored;
    if (!run(q,
             QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Cassa = %1 AND Stornato")
                 .arg(m_desk),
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
    // The sums always come back as one row. On a desk without registrations they are NULL, read as
    // 0 below, so an empty desk passes.
    if (!run(q,
             QStringLiteral("SELECT SUM(CASE WHEN Storno THEN 1 ELSE 0 END), SUM(CASE WHEN "
                            "Stornato THEN 1 ELSE 0 END), SUM(CASE WHEN Storno THEN "
                            "TotaleOperazione ELSE 0 END), SUM(CASE WHEN Stornato THEN "
                            "TotaleOperazione ELSE 0 END) FROM Movimenti WHERE Cassa = %1")
                 .arg(m_desk),
             out) ||
        !q.next())
        return;
    if (q.value(0).toInt() != q.value(1).toInt())
        out << QStringLiteral("%1 storni per %2 registrazioni stornate")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt());
    // Works on the desk's sums and not pair by pair: a registration of 120 marked Stornato and its
    // Storno of -120 add up to 0.
    if (cents(q.value(2).toDouble() + q.value(3).toDouble()) != 0)
        out << QStringLiteral("gli storni (%1) non annullano le registrazioni stornate (%2)")
                   .arg(q.value(2).toDouble(), 0, 'f', 2)
                   .arg(q.value(3).toDouble(), 0, 'f', 2);
}

} // namespace desk::test
