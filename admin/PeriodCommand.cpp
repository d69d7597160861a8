/*
 * Turns the arguments of a close-period command into one call that records a month's or year's
 * closing for a desk, then prints the report of that closing. parse() looks at the words alone and
 * hands back a PeriodArguments whose error, when filled, stops the run before anything is read or
 * recorded. The desk is settled next, from --desk or from the agency's header, and checked against
 * the agency's desks. Recording comes last: a refusal goes to the error stream, a report to the
 * output, each with its own exit code.
 */
#include "PeriodCommand.h"

#include "closedesk/RecordedPeriodClosing.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/CashDesk.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace desk::admin {

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitRefused = 3;

const QString Usage =
    QStringLiteral("uso: deskadmin close-period [--desk N] --month AAAA-MM | --year AAAA\n"
                   "senza --desk, la cassa di questa postazione\n");

struct PeriodArguments
{
    // 0 stands for no --desk: parse() refuses a typed 0 or negative number, so runClosePeriod()
    // can take 0 as this workstation's desk.
    int desk = 0;
    closedesk::PeriodClosing::Kind kind = closedesk::PeriodClosing::Kind::Month;
    QDate day; // the period's first
    QString error;
};

PeriodArguments parse(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption desk(QStringLiteral("desk"), QString(), QStringLiteral("N"));
    const QCommandLineOption month(QStringLiteral("month"), QString(), QStringLiteral("MESE"));
    const QCommandLineOption year(QStringLiteral("year"), QString(), QStringLiteral("ANNO"));
    parser.addOptions({desk, month, year});
    PeriodArguments parsed;
    // The parser takes the first element as the program's name and skips it, so one is put in
    // front; without it close-period itself would be skipped and the check below would fail.
    if (!parser.parse(QStringList{QStringLiteral("deskadmin")} + args)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.positionalArguments() != QStringList{QStringLiteral("close-period")}) {
        parsed.error = QStringLiteral("argomenti non previsti");
        return parsed;
    }
    if (parser.isSet(desk)) {
        bool ok = false;
        parsed.desk = parser.value(desk).toInt(&ok);
        if (!ok || parsed.desk <= 0)
            parsed.error = QStringLiteral("--desk vuole il numero della cassa");
    }
    // Equal means neither or both were given, and exactly one is needed. A message set from here
    // on replaces one about --desk.
    if (parser.isSet(month) == parser.isSet(year)) {
        parsed.error = QStringLiteral("indicare il mese (--month AAAA-MM) o l'anno (--year AAAA)");
    } else if (parser.isSet(month)) {
        // 2024-02 becomes 2024-02-01; 2024-13 gives an invalid date and is refused.
        parsed.day = QDate::fromString(parser.value(month) + QStringLiteral("-01"), Qt::ISODate);
        if (!parsed.day.isValid())
            parsed.error = QStringLiteral("--month vuole un mese nella forma AAAA-MM");
    } else {
        parsed.kind = closedesk::PeriodClosing::Kind::Year;
        parsed.day = QDate::fromString(parser.value(year) + QStringLiteral("-01-01"), Qt::ISODate);
        if (!parsed.day.isValid())
            parsed.error = QStringLiteral("--year vuole un anno nella forma AAAA");
    }
    return parsed;
}

} // namespace

int runClosePeriod(const QStringList &args, QTextStream &out, QTextStream &err)
{
    PeriodArguments parsed = parse(args);
    if (!parsed.error.isEmpty()) {
        err << QStringLiteral("deskadmin close-period: %1\n").arg(parsed.error) << Usage;
        return ExitUsage;
    }
    if (parsed.desk == 0) {
        const suite::AgencyHeader agency = suite::AgencyHeader::read();
        if (!agency.deskRefusal.isEmpty()) {
            err << QStringLiteral("deskadmin close-period: %1\n").arg(agency.deskRefusal);
            return ExitUsage;
        }
        parsed.desk = agency.desk;
    }
    if (!suite::isDesk(parsed.desk)) {
        err << QStringLiteral("deskadmin close-period: Cassa inesistente: %1 (le casse "
                              "dell'agenzia sono %2)\n")
                   .arg(parsed.desk)
                   .arg(suite::desksText());
        return ExitUsage;
    }
    const closedesk::PeriodRecording recording =
        closedesk::RecordedPeriodClosing::record(parsed.desk, parsed.kind, parsed.day);
    // The report exists only when closing is set, so this test must stay ahead of the printing.
    if (!recording.closing) {
        err << QStringLiteral("deskadmin close-period: %1\n").arg(recording.refusal);
        return ExitRefused;
    }
    out << recording.closing->report.toText();
    return 0;
}

} // namespace desk::admin
