/*
 * Reads a desk's month or year from the books and lays it out as a closing report.
 * PeriodClosing::read sets the bounds, then gathers the list of days, the period's figures, the
 * running figures and the chain head within one snapshot; periodReport turns the result into five
 * tables. The order inside read matters: the first registration's day must be known before the
 * running figures are read, and the last registration before the chain head.
 */
#include "PeriodClosing.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"

#include <QLocale>
#include <QMap>

namespace desk::closedesk {

using store::FondoDat;
using store::Query;

namespace {

QString fondoDat()
{
    return QString::fromLatin1(FondoDat);
}

// An invalid date becomes an empty text.
QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Pads to five digits: 42 becomes 00042, while a longer number keeps all its digits.
QString number(int registration)
{
    return QStringLiteral("%1").arg(registration, 5, 10, QLatin1Char('0'));
}

// The SQL must use the parameters :Cassa, :Da and :A. The callback gets the query placed on the
// current row and should only read from it, since the loop does the advancing.
template <typename Each>
void forEachDay(const QString &sql, int desk, const QDate &from, const QDate &to, Each each)
{
    Query query(fondoDat(), sql);
    query.bind(QStringLiteral("Cassa"), desk);
    query.bind(QStringLiteral("Da"), from);
    query.bind(QStringLiteral("A"), to);
    for (query.open(); query.onRow(); query.next())
        each(query);
    query.close();
}

// Each day of the period with its registrations and its recorded closings, by date.
QList<PeriodClosing::Day> readDays(int desk, const QDate &from, const QDate &to)
{
    // The map joins the two queries by date. A day found only among the closings still gets an
    // entry, with 0 registrations, and values() returns the days in ascending order, which
    // firstOpenDay and read rely on.
    QMap<QDate, PeriodClosing::Day> days;
    forEachDay(QStringLiteral("SELECT DataRegistrazione AS Giorno, COUNT(*) AS Registrazioni, "
                              "MAX(NumeroRegistrazione) AS Ultima FROM Movimenti WHERE Cassa = "
                              ":Cassa AND DataRegistrazione BETWEEN :Da AND :A GROUP BY "
                              "DataRegistrazione"),
               desk, from, to, [&](const Query &q) {
                   const QDate day = q.value(QStringLiteral("Giorno")).toDate();
                   PeriodClosing::Day &d = days[day];
                   d.date = day;
                   d.registrations = q.integer(QStringLiteral("Registrazioni"));
                   d.lastRegistration = q.integer(QStringLiteral("Ultima"));
               });
    forEachDay(QStringLiteral("SELECT DataRegistrazione AS Giorno, MAX(NumeroChiusura) AS "
                              "Chiusura, MAX(ARegistrazione) AS Coperte FROM Chiusure WHERE Cassa "
                              "= :Cassa AND DataRegistrazione BETWEEN :Da AND :A GROUP BY "
                              "DataRegistrazione"),
               desk, from, to, [&](const Query &q) {
                   const QDate day = q.value(QStringLiteral("Giorno")).toDate();
                   PeriodClosing::Day &d = days[day];
                   d.date = day;
                   // Both figures are the highest of the day's closings: one reaching registration
                   // 12 and a later one reaching 20 give 20. The day then counts as closed if its
                   // last registration is 20, and as open again once 21 is entered.
                   d.closing = q.integer(QStringLiteral("Chiusura"));
                   d.covered = q.integer(QStringLiteral("Coperte"));
               });
    return days.values();
}

// MIN without GROUP BY gives one row even when the desk has no registrations; its value is then
// NULL and the date returned is invalid, which read tests for.
QDate firstRegistrationDay(int desk)
{
    Query query(fondoDat(), QStringLiteral("SELECT MIN(DataRegistrazione) AS Primo FROM Movimenti "
                                           "WHERE Cassa = :Cassa"));
    query.bind(QStringLiteral("Cassa"), desk);
    query.open();
    const QDate first = query.value(QStringLiteral("Primo")).toDate();
    query.close();
    return first;
}

} // namespace

QString PeriodClosing::closingName(Kind kind)
{
    return kind == Kind::Month ? QStringLiteral("chiusura del mese")
                               : QStringLiteral("chiusura dell'anno");
}

QString PeriodClosing::closingTitle(Kind kind)
{
    QString title = closingName(kind);
    // Neither name is empty, so there is a first letter to change.
    title[0] = title[0].toUpper();
    return title;
}

QString PeriodClosing::name() const
{
    if (kind == Kind::Year)
        return QStringLiteral("l'anno %1").arg(from.year());
    // The locale is named explicitly so that the month is in Italian whatever the machine's
    // settings.
    return QStringLiteral("il mese di %1 %2")
        .arg(QLocale(QLocale::Italian, QLocale::Italy).monthName(from.month()))
        .arg(from.year());
}

// The days are in date order, so the first match is the earliest open day. The pointer refers into
// days and lasts only as long as that list is left unchanged.
const PeriodClosing::Day *PeriodClosing::firstOpenDay() const
{
    for (const Day &day : days)
        if (!day.isClosed())
            return &day;
    return nullptr;
}

std::pair<QDate, QDate> PeriodClosing::bounds(Kind kind, const QDate &day)
{
    if (kind == Kind::Year)
        return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
    const QDate first(day.year(), day.month(), 1);
    // Going back a day from the first of the next month finds the right length: for February 2024,
    // 1 March less one day is the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

PeriodClosing PeriodClosing::read(int desk, Kind kind, const QDate &day)
{
    // Held until the function returns, so that the days, the sums and the chain head agree even if
    // registrations are written meanwhile.
    const store::ReadSnapshot snapshot(fondoDat());
    PeriodClosing closing;
    closing.desk = desk;
    closing.kind = kind;
    std::tie(closing.from, closing.to) = bounds(kind, day);
    closing.days = readDays(desk, closing.from, closing.to);
    closing.period = DayClosing::readDays(desk, closing.from, closing.to);
    closing.firstDay = firstRegistrationDay(desk);
    // Starts at the desk's first registration when that precedes the period: first registered on 5
    // March 2023, January 2024 runs from that day to 31 January 2024. Otherwise the period's own
    // start is enough, as nothing comes before it.
    closing.running = DayClosing::readDays(
        desk,
        closing.firstDay.isValid() && closing.firstDay < closing.from ? closing.firstDay
                                                                      : closing.from,
        closing.to);
    // The days ascend, so the last one kept is the latest with registrations. Days that have only
    // a closing are skipped, or they would reset the last registration to 0.
    for (const Day &d : std::as_const(closing.days)) {
        if (d.registrations == 0)
            continue;
        closing.lastDay = d.date;
        closing.lastRegistration = d.lastRegistration;
    }
    // In a period without registrations the head keeps its default value.
    if (closing.lastDay.isValid())
        closing.head = posting::headAfter(desk, closing.lastRegistration, closing.lastDay);
    return closing;
}

namespace {

using Table = ClosingReport::Table;

Table daysTable(const PeriodClosing &closing)
{
    Table t{QStringLiteral("Giornate e loro chiusure"),
            {{QStringLiteral("Giornata"), 12},
             {QStringLiteral("Registrazioni"), 14, true},
             {QStringLiteral("Ultima reg."), 12, true},
             {QStringLiteral("Chiusura n."), 12, true},
             {QStringLiteral("Copre fino al n."), 16, true}},
            {},
            QStringLiteral("Nessuna registrazione nel periodo.")};
    // A day without a recorded closing shows a dash for its number and 00000 as the registration
    // covered.
    for (const PeriodClosing::Day &d : closing.days)
        t.rows.append({{date(d.date), QString::number(d.registrations), number(d.lastRegistration),
                        d.closing > 0 ? QString::number(d.closing) : QStringLiteral("-"),
                        number(d.covered)}});
    return t;
}

QString rangeText(const PeriodClosing &closing)
{
    const DayClosing &p = closing.period;
    if (p.isEmpty())
        return QStringLiteral("Nessuna registrazione nel periodo");
    return QStringLiteral("Registrazioni dal n. %1 al n. %2")
        .arg(number(p.firstNumber()), number(p.lastNumber()));
}

} // namespace

// Reuses the tables of the day's closing, once for the period and once for the running figures,
// and replaces their titles to tell the two apart.
ClosingReport periodReport(const PeriodClosing &closing)
{
    const bool month = closing.kind == PeriodClosing::Kind::Month;
    // The date of the first registration is given only when there are running figures.
    const QString since =
        closing.running.isEmpty()
            ? QStringLiteral("dalla prima registrazione")
            : QStringLiteral("dalla prima registrazione (%1)").arg(date(closing.firstDay));
    ClosingReport report;
    report.title = PeriodClosing::closingTitle(closing.kind);
    report.agency = closing.period.agencyName;
    // Short: the registrations covered share its line.
    report.day = month ? QStringLiteral("Cassa %1 - Mese di %2")
                             .arg(QString::number(closing.desk),
                                  QLocale(QLocale::Italian, QLocale::Italy)
                                      .toString(closing.from, QStringLiteral("MMMM yyyy")))
                       : QStringLiteral("Cassa %1 - Anno %2")
                             .arg(QString::number(closing.desk))
                             .arg(closing.from.year());
    report.range = rangeText(closing);
    report.head = headText(closing.desk, closing.head);

    Table columns = columnsTable(closing.period);
    const QString of = month ? QStringLiteral("del mese") : QStringLiteral("dell'anno");
    columns.title = QStringLiteral("Movimenti per colonna %1").arg(of);
    Table runningColumns = columnsTable(closing.running);
    runningColumns.title = QStringLiteral("Progressivi per colonna %1").arg(since);
    Table settlement = settlementTable(closing.period);
    settlement.title = QStringLiteral("Regolamento %1").arg(of);
    Table runningSettlement = settlementTable(closing.running);
    runningSettlement.title = QStringLiteral("Regolamento progressivo %1").arg(since);
    // The list takes copies of the tables, so their titles must be set before this point.
    report.tables = {daysTable(closing), columns, settlement, runningColumns, runningSettlement};
    return report;
}

} // namespace desk::closedesk
