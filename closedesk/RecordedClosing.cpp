/*
 * Records, reads back and lists the closings of a desk's day, one row each in the table Chiusure.
 * Recording runs in one transaction: it takes the agency lock, reads the day, numbers the closing,
 * lays out its report, then writes and seals the row. rowOf and fromRow are the two halves of the
 * storage format, so a field changed in one has to change in the other. A closing whose commit got
 * no answer, with the books out of reach, is kept in s_unconfirmed in this process, and the next
 * call to record deals with it before anything else.
 */
#include "RecordedClosing.h"

#include "ClosingSeal.h"
#include "CountTables.h"
#include "DayClosing.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"

#include <QSysInfo>

#include <cmath>
#include <utility>

namespace desk::closedesk {

using store::FondoDat;
using store::Query;

namespace {

QString fondoDat()
{
    return QString::fromLatin1(FondoDat);
}

// MAX gives one row even when no closing matches, with NULL in it, so the row is read without
// testing for it. record counts on that reading as 0: a desk's first closing is then number 1 and
// follows none.
int lastNumber(int desk, const QDate &date = QDate())
{
    Query query(
        fondoDat(),
        QStringLiteral("SELECT MAX(NumeroChiusura) AS Ultima FROM Chiusure WHERE Cassa = "
                       ":Cassa") +
            (date.isValid() ? QStringLiteral(" AND DataRegistrazione = :Data") : QString()));
    query.bind(QStringLiteral("Cassa"), desk);
    if (date.isValid())
        query.bind(QStringLiteral("Data"), date);
    query.open();
    const int last = query.integer(QStringLiteral("Ultima"));
    query.close();
    return last;
}

double euro(qint64 cents)
{
    return double(cents) / 100;
}

// Rounded, not truncated: a stored 19.99 times 100 is 1998.9999999999998 as a double, and a plain
// cast would lose a cent.
qint64 cents(const Query &q, const char *field)
{
    return std::llround(q.number(QString::fromLatin1(field)) * 100);
}

qint64 lire(const Query &q, const char *field)
{
    return std::llround(q.number(QString::fromLatin1(field)));
}

// The figures of each line stored as Atteso, Contato and Differenza, Euro with their cents.
struct StoredLine
{
    const char *field;
    // A pointer to member, so that one loop can pick the same line out of the comparison being
    // stored.
    CountComparison::Line CountComparison::*line;
};

// The number of cheques is not among these: it is a count of pieces with columns of its own,
// AssegniAttesi and AssegniContati, and no difference stored beside them.
const StoredLine StoredLines[] = {{"ContanteEuro", &CountComparison::cashEuro},
                                  {"ContanteLire", &CountComparison::cashLire},
                                  {"AssegnoEuro", &CountComparison::chequesEuro},
                                  {"AssegnoLire", &CountComparison::chequesLire}};

// Cents are stored as Euro, 12345 as 123.45, while lire stay whole, 50000 as 50000. fromRow undoes
// the same choice line by line, with cents for the one and lire for the other.
double storedValue(const CountComparison::Line &line, qint64 value)
{
    return line.unit == CountComparison::Unit::Cents ? euro(value) : double(value);
}

// The closing's row: field -> value.
QList<std::pair<QString, QVariant>> rowOf(const RecordedClosing &closing)
{
    // ChiusuraPrecedente is left NULL when the closing follows none, so the 0 used in memory does
    // not reach the table as if it were a closing's number.
    QList<std::pair<QString, QVariant>> row{
        {QStringLiteral("Cassa"), closing.desk},
        {QStringLiteral("NumeroChiusura"), closing.number},
        {QStringLiteral("DataRegistrazione"), closing.date},
        {QStringLiteral("DataOperazione"), closing.recordedOn},
        {QStringLiteral("OraOperazione"), closing.recordedAt},
        {QStringLiteral("Postazione"), closing.workstation},
        {QStringLiteral("ChiusuraPrecedente"),
         closing.follows > 0 ? QVariant(closing.follows) : QVariant()},
        {QStringLiteral("DaRegistrazione"), closing.firstRegistration},
        {QStringLiteral("ARegistrazione"), closing.lastRegistration}};
    const CountComparison &c = closing.comparison;
    row.append({QStringLiteral("ValoreEuro"), c.euroRate});
    for (const StoredLine &kept : StoredLines) {
        const CountComparison::Line &line = c.*kept.line;
        const QString field = QString::fromLatin1(kept.field);
        row.append({field + QStringLiteral("Atteso"), storedValue(line, line.expected)});
        row.append({field + QStringLiteral("Contato"), storedValue(line, line.counted)});
        // Written but not read back: fromRow restores the expected and counted values, and the
        // difference follows from those.
        row.append({field + QStringLiteral("Differenza"), storedValue(line, line.difference())});
    }
    row.append({QStringLiteral("AssegniAttesi"), c.cheques.expected});
    row.append({QStringLiteral("AssegniContati"), c.cheques.counted});
    row.append({QStringLiteral("DifferenzaTotale"), euro(c.totalDifferenceCents())});
    row.append({QStringLiteral("Tagli"), closing.count.piecesText()});
    row.append({QStringLiteral("Prospetto"), QString::fromUtf8(closing.report.toStored())});
    row.append({QStringLiteral("SigilloTesta"), closing.headSeal});
    // None for a desk without terminals, as the closings recorded before the terminals were.
    row.append({QStringLiteral("Terminali"),
                c.terminals.isEmpty() ? QVariant() : QVariant(c.terminalsText())});
    return row;
}

// Written and sealed, with the closing's link in the registrations' chain: by the books'
// function, which leaves the link itself, or here.
void write(const RecordedClosing &closing)
{
    // Runs inside the transaction opened by record, so the row and its link are committed
    // together. A false result means the link is still to be left, which the second call does.
    if (!writeSealedClosing(DayClosingTables, store::ClosingFunction, closing.desk, closing.number,
                            rowOf(closing)))
        posting::sealClosingTaken(closing.desk, closing.number, closing.date);
}

// The comparison is rebuilt first, because most of the count is then taken from its counted values
// instead of from columns of its own.
RecordedClosing fromRow(const Query &q)
{
    RecordedClosing closing;
    closing.desk = q.integer(QStringLiteral("Cassa"));
    closing.number = q.integer(QStringLiteral("NumeroChiusura"));
    closing.date = q.value(QStringLiteral("DataRegistrazione")).toDate();
    closing.recordedOn = q.value(QStringLiteral("DataOperazione")).toDate();
    closing.recordedAt = q.value(QStringLiteral("OraOperazione")).toTime();
    closing.workstation = q.text(QStringLiteral("Postazione"));
    closing.follows = q.integer(QStringLiteral("ChiusuraPrecedente"));
    closing.firstRegistration = q.integer(QStringLiteral("DaRegistrazione"));
    closing.lastRegistration = q.integer(QStringLiteral("ARegistrazione"));
    CountComparison &c = closing.comparison;
    c.euroRate = q.number(QStringLiteral("ValoreEuro"));
    // The captions and units are not in the row and are set again here. The units must agree with
    // the scale storedValue wrote, or a Euro amount would come back a hundred times off.
    c.cashEuro = {QStringLiteral("Contanti in Euro"), CountComparison::Unit::Cents,
                  cents(q, "ContanteEuroAtteso"), cents(q, "ContanteEuroContato")};
    c.cashLire = {QStringLiteral("Contanti in Lire"), CountComparison::Unit::Lire,
                  lire(q, "ContanteLireAtteso"), lire(q, "ContanteLireContato")};
    c.cheques = {QStringLiteral("Assegni in distinta (numero)"), CountComparison::Unit::Pieces,
                 q.integer(QStringLiteral("AssegniAttesi")),
                 q.integer(QStringLiteral("AssegniContati"))};
    c.chequesEuro = {QStringLiteral("Assegni in Euro"), CountComparison::Unit::Cents,
                     cents(q, "AssegnoEuroAtteso"), cents(q, "AssegnoEuroContato")};
    c.chequesLire = {QStringLiteral("Assegni in Lire"), CountComparison::Unit::Lire,
                     lire(q, "AssegnoLireAtteso"), lire(q, "AssegnoLireContato")};
    // Has to come before the loop below, which fills the count's terminals from the ones read
    // here.
    c.readTerminals(q.text(QStringLiteral("Terminali")));
    closing.count.readPieces(q.text(QStringLiteral("Tagli")));
    for (const CountComparison::Line &terminal : std::as_const(c.terminals))
        closing.count.terminalCents.insert(terminal.terminal, terminal.counted);
    closing.count.cashLire = c.cashLire.counted;
    closing.count.chequeCount = int(c.cheques.counted);
    closing.count.chequesEuroCents = c.chequesEuro.counted;
    closing.count.chequesLire = c.chequesLire.counted;
    closing.report = ClosingReport::fromStored(q.text(QStringLiteral("Prospetto")).toUtf8());
    closing.headSeal = q.text(QStringLiteral("SigilloTesta"));
    return closing;
}

// The values decide what is bound, not the text: a number above 0 binds :Numero and a valid date
// binds :Data. The caller's condition must name exactly the ones it passes, with 0 or an invalid
// date for the rest.
QList<RecordedClosing> select(const QString &where, int desk, int number, const QDate &date)
{
    Query query(fondoDat(), QStringLiteral("SELECT * FROM Chiusure WHERE Cassa = :Cassa") + where +
                                QStringLiteral(" ORDER BY NumeroChiusura"));
    query.bind(QStringLiteral("Cassa"), desk);
    if (number > 0)
        query.bind(QStringLiteral("Numero"), number);
    if (date.isValid())
        query.bind(QStringLiteral("Data"), date);
    QList<RecordedClosing> closings;
    for (query.open(); query.onRow(); query.next())
        closings.append(fromRow(query));
    query.close();
    return closings;
}

} // namespace

// The four values are put in by a single arg call, so a workstation name holding something like %1
// is not taken for a place to fill.
QString RecordedClosing::recordText() const
{
    QString text =
        QStringLiteral("Chiusura n. %1 registrata il %2 alle %3, postazione %4")
            .arg(QString::number(number), recordedOn.toString(QStringLiteral("dd/MM/yyyy")),
                 recordedAt.toString(QStringLiteral("HH:mm:ss")), workstation);
    if (follows > 0)
        text += QStringLiteral(" - segue la chiusura n. %1 dello stesso giorno").arg(follows);
    return text;
}

namespace {

// A closing whose commit could not be told written or not, the books out of reach: recording
// the same count of the same day again looks for it first, so it is never recorded twice.
std::optional<RecordedClosing> s_unconfirmed;

// The books hold the closing as it was written: its number, when and where.
bool isRecorded(const RecordedClosing &closing)
{
    store::Database::of(fondoDat()).reachAgain();
    const std::optional<RecordedClosing> found =
        RecordedClosing::read(closing.desk, closing.number);
    // The number alone proves nothing: if the commit failed, another workstation may have taken
    // the same number since. The time compares equal because record keeps whole seconds only.
    return found && found->date == closing.date && found->recordedOn == closing.recordedOn &&
           found->recordedAt == closing.recordedAt && found->workstation == closing.workstation;
}

} // namespace

RecordedClosing RecordedClosing::record(int desk, const QDate &date, const DrawerCount &count)
{
    if (s_unconfirmed) {
        // Emptied before the check and put back only if the books are still out of reach. Another
        // desk, day or count lets go of it and records as usual.
        const RecordedClosing earlier = *std::exchange(s_unconfirmed, std::nullopt);
        if (earlier.desk == desk && earlier.date == date && earlier.count == count) {
            bool recorded = false;
            try {
                recorded = isRecorded(earlier);
            } catch (const store::StoreError &) {
                s_unconfirmed = earlier;
                throw;
            }
            if (recorded)
                return earlier;
        }
    }
    // Declared outside the try so that the handler below still has the number, date and time to
    // look for.
    RecordedClosing closing;
    try {
        store::Transaction transaction(fondoDat());
        // Held until the commit: no registration slips in between the books read and the
        // closing written, and the closings of every desk wait for one another.
        suite::lockAgencyRecord();
        const DayClosing day = DayClosing::read(desk, date);

        closing.desk = desk;
        closing.date = date;
        // Numbers run over all the desk's days, while follows looks at this day alone. With
        // closings 1 to 7, of which 6 and 7 are of this day, the new one is 8 and follows 7. Both
        // are read under the lock, so no other recording can take the number meanwhile.
        closing.number = lastNumber(desk) + 1;
        closing.follows = lastNumber(desk, date);
        // The clock is read once, so the date and time belong together even around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        closing.recordedOn = now.date();
        closing.recordedAt = QTime(now.time().hour(), now.time().minute(), now.time().second());
        closing.workstation = QSysInfo::machineHostName();
        closing.firstRegistration = day.firstNumber();
        closing.lastRegistration = day.lastNumber();
        closing.headSeal = day.head.seal;
        closing.count = count;
        closing.comparison = CountComparison::of(day, count);
        // recordText reads the number, follows, date, time and workstation, so all of them must be
        // set before this.
        closing.report = countedReport(day, count, closing.recordText());
        write(closing);
        transaction.commit();
    } catch (const store::StoreError &e) {
        // Any other kind of error goes on to the caller unchanged. By now the transaction object
        // has been destroyed, as its scope ended with the try block.
        if (e.kind() != store::StoreError::Kind::CommitUnknown)
            throw;
        // The commit lost its answer: the books are asked before anything is said.
        bool recorded = false;
        try {
            recorded = isRecorded(closing);
        } catch (const store::StoreError &) {
            s_unconfirmed = closing;
            // Throws the commit's own error; a bare throw here would pass on the one from the
            // failed lookup.
            throw e;
        }
        if (!recorded)
            throw store::nothingWrittenError(fondoDat());
    }
    // Also reached when the commit's answer was lost but the row was found in the books.
    return closing;
}

std::optional<RecordedClosing> RecordedClosing::read(int desk, int number)
{
    const QList<RecordedClosing> found =
        select(QStringLiteral(" AND NumeroChiusura = :Numero"), desk, number, QDate());
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<RecordedClosing> RecordedClosing::list(int desk, const QDate &date)
{
    return select(date.isValid() ? QStringLiteral(" AND DataRegistrazione = :Data") : QString(),
                  desk, 0, date);
}

// Read without the lock, so it is a forecast: another recording may take the number first, and
// record works out its own.
int RecordedClosing::nextNumber(int desk)
{
    return lastNumber(desk) + 1;
}

} // namespace desk::closedesk
