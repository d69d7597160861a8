/*
 * Closes a desk's month or year and reads such closings back from the table ChiusurePeriodo.
 * Recording takes the agency lock, reads the period, asks refusalOf whether it may be closed, and
 * only then numbers, lays out, writes and seals the closing in the same transaction. A refusal
 * comes back as text in the outcome, while a failure of the store is thrown. Amounts are held in
 * memory as whole cents and stored as Euro, with rowOf and fromRow converting in opposite
 * directions.
 */
#include "RecordedPeriodClosing.h"

#include "ClosingSeal.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/suite/CashDesk.h"

#include <QSysInfo>

#include <cmath>

namespace desk::closedesk {

using store::FondoDat;
using store::Query;
using Kind = PeriodClosing::Kind;

namespace {

QString fondoDat()
{
    return QString::fromLatin1(FondoDat);
}

QString date(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Rounds to the nearest cent, since 1.15 times 100 is 114.99999999999999 as a double and
// truncating would give 114.
qint64 cents(double euro)
{
    return std::llround(euro * 100);
}

double euro(qint64 cents)
{
    return double(cents) / 100;
}

// The code is both stored and searched for: refusalOf finds an earlier closing by it, and fromRow
// takes "A" for a year and anything else for a month. A new kind would need all three changed.
QString kindCode(Kind kind)
{
    return kind == Kind::Month ? QStringLiteral("M") : QStringLiteral("A");
}

// The field names here must match those fromRow reads. The report has to be complete by now, its
// record line included, because it is serialised into Prospetto at this point.
QList<std::pair<QString, QVariant>> rowOf(const RecordedPeriodClosing &closing)
{
    const RecordedPeriodClosing::Figures &f = closing.figures;
    return {{QStringLiteral("Cassa"), closing.desk},
            {QStringLiteral("NumeroChiusura"), closing.number},
            {QStringLiteral("Periodo"), kindCode(closing.kind)},
            {QStringLiteral("DataInizio"), closing.from},
            {QStringLiteral("DataFine"), closing.to},
            {QStringLiteral("DataOperazione"), closing.recordedOn},
            {QStringLiteral("OraOperazione"), closing.recordedAt},
            {QStringLiteral("Postazione"), closing.workstation},
            {QStringLiteral("DaRegistrazione"), closing.firstRegistration},
            {QStringLiteral("ARegistrazione"), closing.lastRegistration},
            {QStringLiteral("DataUltima"), closing.lastDay},
            {QStringLiteral("Registrazioni"), f.registrations},
            {QStringLiteral("Entrate"), euro(f.entries)},
            {QStringLiteral("Uscite"), euro(f.exits)},
            {QStringLiteral("Regolato"), euro(f.settled)},
            {QStringLiteral("EntrateProgressive"), euro(f.runningEntries)},
            {QStringLiteral("UsciteProgressive"), euro(f.runningExits)},
            {QStringLiteral("RegolatoProgressivo"), euro(f.runningSettled)},
            {QStringLiteral("Prospetto"), QString::fromUtf8(closing.report.toStored())},
            {QStringLiteral("SigilloTesta"), closing.headSeal}};
}

RecordedPeriodClosing fromRow(const Query &q)
{
    RecordedPeriodClosing closing;
    closing.desk = q.integer(QStringLiteral("Cassa"));
    closing.number = q.integer(QStringLiteral("NumeroChiusura"));
    closing.kind =
        q.text(QStringLiteral("Periodo")) == QLatin1String("A") ? Kind::Year : Kind::Month;
    closing.from = q.value(QStringLiteral("DataInizio")).toDate();
    closing.to = q.value(QStringLiteral("DataFine")).toDate();
    closing.recordedOn = q.value(QStringLiteral("DataOperazione")).toDate();
    closing.recordedAt = q.value(QStringLiteral("OraOperazione")).toTime();
    closing.workstation = q.text(QStringLiteral("Postazione"));
    closing.firstRegistration = q.integer(QStringLiteral("DaRegistrazione"));
    closing.lastRegistration = q.integer(QStringLiteral("ARegistrazione"));
    closing.lastDay = q.value(QStringLiteral("DataUltima")).toDate();
    RecordedPeriodClosing::Figures &f = closing.figures;
    f.registrations = q.integer(QStringLiteral("Registrazioni"));
    // Back to whole cents, 1234.56 to 123456, so that Figures read from the table can be compared
    // for equality without the noise of fractions.
    f.entries = cents(q.number(QStringLiteral("Entrate")));
    f.exits = cents(q.number(QStringLiteral("Uscite")));
    f.settled = cents(q.number(QStringLiteral("Regolato")));
    f.runningEntries = cents(q.number(QStringLiteral("EntrateProgressive")));
    f.runningExits = cents(q.number(QStringLiteral("UsciteProgressive")));
    f.runningSettled = cents(q.number(QStringLiteral("RegolatoProgressivo")));
    closing.report = ClosingReport::fromStored(q.text(QStringLiteral("Prospetto")).toUtf8());
    closing.headSeal = q.text(QStringLiteral("SigilloTesta"));
    return closing;
}

// The keys of binds are the parameter names without their colon, and each must appear in the
// condition. The desk is bound here and is not to be passed again.
QList<RecordedPeriodClosing> select(const QString &where, int desk, const QVariantMap &binds = {})
{
    Query query(fondoDat(), QStringLiteral("SELECT * FROM ChiusurePeriodo WHERE Cassa = :Cassa") +
                                where + QStringLiteral(" ORDER BY NumeroChiusura"));
    query.bind(QStringLiteral("Cassa"), desk);
    for (auto bind = binds.cbegin(); bind != binds.cend(); ++bind)
        query.bind(bind.key(), bind.value());
    QList<RecordedPeriodClosing> closings;
    for (query.open(); query.onRow(); query.next())
        closings.append(fromRow(query));
    query.close();
    return closings;
}

// Months and years share one numbering, as the query does not look at Periodo: after twelve months
// numbered 1 to 12, the year's closing is number 13.
int lastNumber(int desk)
{
    Query query(fondoDat(), QStringLiteral("SELECT MAX(NumeroChiusura) AS Ultima FROM "
                                           "ChiusurePeriodo WHERE Cassa = :Cassa"));
    query.bind(QStringLiteral("Cassa"), desk);
    query.open();
    const int last = query.integer(QStringLiteral("Ultima"));
    query.close();
    return last;
}

// Why the period cannot be closed yet, or again; empty when it can.
QString refusalOf(const PeriodClosing &period)
{
    // The checks go from the final to the mendable: a period already closed, one not yet over,
    // then a day still to be closed. The first that applies gives the message, so the operator
    // sees one reason at a time.
    const QString closing = PeriodClosing::closingName(period.kind);
    // The start date is not enough to tell periods apart: January and its year both begin on 1
    // January, so the kind is matched too.
    const QList<RecordedPeriodClosing> recorded = select(
        QStringLiteral(" AND Periodo = :Periodo AND DataInizio = :Da"), period.desk,
        {{QStringLiteral("Periodo"), kindCode(period.kind)}, {QStringLiteral("Da"), period.from}});
    if (!recorded.isEmpty()) {
        const RecordedPeriodClosing &done = recorded.first();
        return QStringLiteral("La cassa %1 ha già chiuso %2: %3 n. %4 registrata il %5. Un "
                              "periodo si chiude una volta sola.")
            .arg(QString::number(period.desk), period.name(), closing, QString::number(done.number),
                 date(done.recordedOn));
    }
    const QDate working = suite::workingDate(period.desk);
    // The desk's working date counts here, not the computer's clock. For December 2024 a working
    // date of 31/12/2024 is refused and 01/01/2025 passes. When the desk has no valid working date
    // this check is skipped.
    if (working.isValid() && working <= period.to)
        return QStringLiteral("Per la cassa %1 %2 non è ancora finito: la giornata di lavoro è "
                              "del %3. %4 si chiude dopo il passaggio a una giornata "
                              "successiva al %5.")
            .arg(QString::number(period.desk), period.name(), date(working),
                 period.kind == Kind::Month ? QStringLiteral("Il mese") : QStringLiteral("L'anno"),
                 date(period.to));
    // A null pointer means that no day is left open; otherwise the message names the first one.
    if (const PeriodClosing::Day *open = period.firstOpenDay())
        return QStringLiteral("La giornata del %1 della cassa %2 non è chiusa: registrare prima "
                              "la sua chiusura (F3, F9), poi la %3.")
            .arg(date(open->date), QString::number(period.desk), closing);
    return {};
}

} // namespace

// Takes the period's own totals and the running ones from two separate parts of the closing. The
// count of registrations has no running counterpart.
RecordedPeriodClosing::Figures RecordedPeriodClosing::Figures::of(const PeriodClosing &closing)
{
    Figures f;
    f.registrations = int(closing.period.registrations.size());
    f.entries = cents(closing.period.columnsTotal.entries);
    f.exits = cents(closing.period.columnsTotal.exits);
    f.settled = cents(closing.period.settlement.total);
    f.runningEntries = cents(closing.running.columnsTotal.entries);
    f.runningExits = cents(closing.running.columnsTotal.exits);
    f.runningSettled = cents(closing.running.settlement.total);
    return f;
}

QList<std::pair<QString, QString>> RecordedPeriodClosing::Figures::lines() const
{
    // Inside the lambda, cents is the parameter and hides the function of that name.
    const auto amount = [](qint64 cents) { return formatAmount(euro(cents)); };
    return {{QStringLiteral("Registrazioni del periodo"), QString::number(registrations)},
            {QStringLiteral("Entrate del periodo"), amount(entries)},
            {QStringLiteral("Uscite del periodo"), amount(exits)},
            {QStringLiteral("Regolato nel periodo"), amount(settled)},
            {QStringLiteral("Entrate progressive"), amount(runningEntries)},
            {QStringLiteral("Uscite progressive"), amount(runningExits)},
            {QStringLiteral("Regolato progressivo"), amount(runningSettled)}};
}

// Lends the kind and start to an otherwise empty PeriodClosing, so the wording stays in one place.
// If name came to need another field, it would have to be set here as well.
QString RecordedPeriodClosing::periodName() const
{
    PeriodClosing period;
    period.kind = kind;
    period.from = from;
    return period.name();
}

QString RecordedPeriodClosing::recordText() const
{
    return QStringLiteral("%1 n. %2 registrata il %3 alle %4, postazione %5")
        .arg(PeriodClosing::closingTitle(kind), QString::number(number), date(recordedOn),
             recordedAt.toString(QStringLiteral("HH:mm:ss")), workstation);
}

// On return the outcome holds either a closing or a refusal, not both. The day may be any day of
// the period, as PeriodClosing::read works out the bounds from it.
PeriodRecording RecordedPeriodClosing::record(int desk, Kind kind, const QDate &day)
{
    PeriodRecording outcome;
    store::Transaction transaction(fondoDat());
    // Held until the commit: no registration or day's closing slips in between the books read
    // and the closing written, and a second recording of the period waits for this one.
    suite::lockAgencyRecord();
    const PeriodClosing period = PeriodClosing::read(desk, kind, day);
    // Asked under the lock, so that two workstations closing the same period cannot both find it
    // free: the second waits, then sees the first one's row.
    outcome.refusal = refusalOf(period);
    if (!outcome.refusal.isEmpty())
        return outcome;

    RecordedPeriodClosing closing;
    closing.desk = desk;
    // Safe to work out from the highest number because the lock is held until the commit.
    closing.number = lastNumber(desk) + 1;
    closing.kind = kind;
    closing.from = period.from;
    closing.to = period.to;
    // One reading of the clock gives both date and time; the milliseconds are dropped, so
    // 08:10:00.730 is kept as 08:10:00.
    const QDateTime now = QDateTime::currentDateTime();
    closing.recordedOn = now.date();
    closing.recordedAt = QTime(now.time().hour(), now.time().minute(), now.time().second());
    closing.workstation = QSysInfo::machineHostName();
    closing.firstRegistration = period.period.firstNumber();
    // Taken from the closing itself, together with lastDay, while the first number comes from the
    // period's registrations.
    closing.lastRegistration = period.lastRegistration;
    closing.lastDay = period.lastDay;
    closing.figures = Figures::of(period);
    closing.headSeal = period.head.seal;
    closing.report = periodReport(period);
    // The line needs the number, date, time and workstation set above, and must be in the report
    // before rowOf stores it, or the pages kept would lack it.
    closing.report.record = closing.recordText();
    // With its link in the registrations' chain, as a day's closing leaves one.
    if (!writeSealedClosing(PeriodClosingTables, store::PeriodClosingFunction, desk, closing.number,
                            rowOf(closing)))
        posting::sealPeriodClosingTaken(desk, closing.number, closing.to);
    transaction.commit();
    // Set only after the commit, so a closing in the outcome is one the books have accepted.
    outcome.closing = closing;
    return outcome;
}

// Months and years are found alike, since the number is unique across both kinds for a desk.
std::optional<RecordedPeriodClosing> RecordedPeriodClosing::read(int desk, int number)
{
    const QList<RecordedPeriodClosing> found =
        select(QStringLiteral(" AND NumeroChiusura = :Numero"), desk,
               {{QStringLiteral("Numero"), number}});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// No further condition and no extra values: months and years come back mixed, in the order they
// were recorded.
QList<RecordedPeriodClosing> RecordedPeriodClosing::list(int desk)
{
    return select(QString(), desk);
}

} // namespace desk::closedesk
