/*
 * Prints a desk's closing as text or writes it to a PDF, or lists the closings recorded for the
 * desk. parse() turns the arguments into a ReportArguments, in which 0, an invalid date or an
 * empty string means that an option was not given, and the first error left there ends the run
 * with the usage text. runReport() then settles the desk, answers --list at once, and otherwise
 * obtains one ClosingReport from a recorded month or year, a recorded day's closing, or the day as
 * read now. From there on the output is the same whatever the source. reportWritesPdf() reuses
 * parse() to tell from the arguments alone whether a PDF is asked for.
 */
#include "ReportCommand.h"

#include "closedesk/ClosingReport.h"
#include "closedesk/DayClosing.h"
#include "closedesk/RecordedClosing.h"
#include "closedesk/RecordedPeriodClosing.h"
#include "closedesk/ReportPages.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/CashDesk.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace desk::admin {

namespace {

constexpr int ExitNotWritten = 1;
constexpr int ExitUsage = 2;
// Returned when the number asked for is not recorded. An empty --list is not such a case: it
// prints its sentence and returns 0.
constexpr int ExitNoClosing = 3;

const QString Usage =
    QStringLiteral("uso: deskadmin report [--desk N] [--date AAAA-MM-GG] [--pdf FILE]\n"
                   "     deskadmin report [--desk N] --counted K [--date AAAA-MM-GG] [--pdf FILE]\n"
                   "     deskadmin report [--desk N] --period K [--pdf FILE]\n"
                   "     deskadmin report [--desk N] --list [--date AAAA-MM-GG]\n"
                   "senza --desk, la cassa di questa postazione; senza --date, la sua data di "
                   "lavoro\n");

// The defaults double as the marks of options not given, which works because parse() refuses zero
// and negative numbers typed for --desk, --counted and --period.
struct ReportArguments
{
    int desk = 0;
    QDate date;
    QString pdf;
    int counted = 0; // a recorded closing's number
    int period = 0;  // a recorded closing of a month or year, by number
    bool list = false;
    QString error;
};

// Only a failure of the parser itself or a wrong positional argument returns at once. The later
// checks all run and write to the same error field, so with several mistakes the last one found is
// the one shown.
ReportArguments parse(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption desk(QStringLiteral("desk"), QString(), QStringLiteral("N"));
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("DATA"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption counted(QStringLiteral("counted"), QString(), QStringLiteral("K"));
    const QCommandLineOption list(QStringLiteral("list"));
    const QCommandLineOption period(QStringLiteral("period"), QString(), QStringLiteral("K"));
    parser.addOptions({desk, date, pdf, counted, list, period});
    ReportArguments parsed;
    // The first element is taken as the program's name and skipped, so one is supplied; report
    // then remains as the only positional argument.
    if (!parser.parse(QStringList{QStringLiteral("deskadmin")} + args)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.positionalArguments() != QStringList{QStringLiteral("report")}) {
        parsed.error = QStringLiteral("argomenti non previsti");
        return parsed;
    }
    bool ok = false;
    // Without --desk, the desk this workstation operates.
    if (parser.isSet(desk)) {
        parsed.desk = parser.value(desk).toInt(&ok);
        if (!ok || parsed.desk <= 0)
            parsed.error = QStringLiteral("--desk vuole il numero della cassa");
    }
    parsed.list = parser.isSet(list);
    if (parser.isSet(counted)) {
        parsed.counted = parser.value(counted).toInt(&ok);
        if (!ok || parsed.counted <= 0)
            parsed.error = QStringLiteral("--counted vuole il numero della chiusura registrata");
    }
    if (parser.isSet(period)) {
        parsed.period = parser.value(period).toInt(&ok);
        // --counted and --date are tested only once the number is good. --period together with
        // --list is caught by the check that follows.
        if (!ok || parsed.period <= 0)
            parsed.error = QStringLiteral("--period vuole il numero della chiusura del mese o "
                                          "dell'anno");
        else if (parser.isSet(counted) || parser.isSet(date))
            parsed.error = QStringLiteral("--period non va con --counted o --date");
    }
    // --date is absent here on purpose of the listing: with --list it narrows the closings to one
    // day.
    if (parsed.list && (parser.isSet(counted) || parser.isSet(pdf) || parser.isSet(period)))
        parsed.error = QStringLiteral("--list non va con --counted, --period o --pdf");
    // Without a date a day's closing is the desk's working day (runReport), a recorded closing
    // is found by its number and a list takes all days.
    if (parser.isSet(date)) {
        // The date must exist in the calendar: 2024-02-30 gives an invalid QDate and is refused.
        parsed.date = QDate::fromString(parser.value(date), Qt::ISODate);
        if (!parsed.date.isValid())
            parsed.error = QStringLiteral("--date vuole una data nella forma AAAA-MM-GG");
    }
    parsed.pdf = parser.value(pdf);
    // An empty file name would look the same as no --pdf further on, and the report would go to
    // the output as text; isSet() tells the two apart.
    if (parser.isSet(pdf) && parsed.pdf.isEmpty())
        parsed.error = QStringLiteral("--pdf vuole il nome del file");
    return parsed;
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// One line per recorded closing: number, day, when and where, registrations, difference, and the
// closing it follows.
void listClosings(const ReportArguments &parsed, QTextStream &out)
{
    // An invalid date, when --date was not given, is passed on as it is and stands for all days.
    const QList<closedesk::RecordedClosing> closings =
        closedesk::RecordedClosing::list(parsed.desk, parsed.date);
    if (closings.isEmpty()) {
        out << QStringLiteral("Nessuna chiusura registrata per la cassa %1%2.\n")
                   .arg(parsed.desk)
                   .arg(parsed.date.isValid() ? QStringLiteral(" il %1").arg(dayText(parsed.date))
                                              : QString());
        return;
    }
    out << QStringLiteral("N.    Giornata   Registrata il       Postazione       Registrazioni  "
                          "Differenza      Esito      Segue\n");
    for (const closedesk::RecordedClosing &c : closings) {
        const qint64 difference = c.comparison.totalDifferenceCents();
        // All eight strings go into one arg() call, which replaces the markers in a single pass,
        // so a workstation name that contains something like %1 is not expanded again. Names are
        // cut to 16 characters and then padded to 16 to keep the columns aligned, and
        // registrations 7 to 123 show as 00007-00123. A closing that follows none leaves the last
        // column empty, and trimmed() removes the blanks this leaves at the end.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(QString::number(c.number).leftJustified(5), dayText(c.date),
                        QStringLiteral("%1 %2").arg(dayText(c.recordedOn),
                                                    c.recordedAt.toString(QStringLiteral("HH:mm"))),
                        c.workstation.left(16).leftJustified(16),
                        QStringLiteral("%1-%2")
                            .arg(c.firstRegistration, 5, 10, QLatin1Char('0'))
                            .arg(c.lastRegistration, 5, 10, QLatin1Char('0')),
                        closedesk::formatCents(difference).rightJustified(10),
                        closedesk::differenceName(difference).leftJustified(10),
                        c.follows > 0 ? QString::number(c.follows) : QString())
                   .trimmed()
            << '\n';
    }
}

// After the days' closings, those of the desk's months and years, when it has any: number,
// period, when and where, registrations, the period's settled total and the running one.
void listPeriodClosings(int desk, QTextStream &out)
{
    const QList<closedesk::RecordedPeriodClosing> closings =
        closedesk::RecordedPeriodClosing::list(desk);
    // Returning before the heading keeps the output free of an empty second table.
    if (closings.isEmpty())
        return;
    out << QStringLiteral("\nChiusure dei mesi e degli anni\n"
                          "N.    Periodo       Registrata il       Postazione       Registrazioni  "
                          "Regolato        Progressivo\n");
    for (const closedesk::RecordedPeriodClosing &c : closings) {
        // Both forms are padded to 13 characters: a month such as "mese 03/2024" takes 12 and a
        // year such as "anno 2024" takes 9, so the columns after them line up.
        const bool month = c.kind == closedesk::PeriodClosing::Kind::Month;
        // The figures are whole cents, divided by 100 only for display: 123456 is passed on as
        // 1234.56.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(QString::number(c.number).leftJustified(5),
                        (month ? QStringLiteral("mese %1").arg(
                                     c.from.toString(QStringLiteral("MM/yyyy")))
                               : QStringLiteral("anno %1").arg(c.from.year()))
                            .leftJustified(13),
                        QStringLiteral("%1 %2").arg(dayText(c.recordedOn),
                                                    c.recordedAt.toString(QStringLiteral("HH:mm"))),
                        c.workstation.left(16).leftJustified(16),
                        QStringLiteral("%1-%2")
                            .arg(c.firstRegistration, 5, 10, QLatin1Char('0'))
                            .arg(c.lastRegistration, 5, 10, QLatin1Char('0')),
                        closedesk::formatAmount(double(c.figures.settled) / 100).rightJustified(14),
                        closedesk::formatAmount(double(c.figures.runningSettled) / 100)
                            .rightJustified(14))
                   .trimmed()
            << '\n';
    }
}

} // namespace

// The error field is ignored, so a command line with a bad --desk and a file name still answers
// true, while one the parser rejects answers false because parse() returns before reading --pdf.
// value(0) gives an empty string for an empty list, so no arguments at all is simply false.
bool reportWritesPdf(const QStringList &args)
{
    return args.value(0) == QLatin1String("report") && !parse(args).pdf.isEmpty();
}

int runReport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    ReportArguments parsed = parse(args);
    if (!parsed.error.isEmpty()) {
        err << QStringLiteral("deskadmin report: %1\n").arg(parsed.error) << Usage;
        return ExitUsage;
    }
    if (parsed.desk == 0) {
        const suite::AgencyHeader agency = suite::AgencyHeader::read();
        if (!agency.deskRefusal.isEmpty()) {
            err << QStringLiteral("deskadmin report: %1\n").arg(agency.deskRefusal);
            return ExitUsage;
        }
        parsed.desk = agency.desk;
    }
    // Applies to the desk from the agency's header as well as to one typed by hand; parse() has
    // only made sure that a typed number is positive.
    if (!suite::isDesk(parsed.desk)) {
        err << QStringLiteral("deskadmin report: Cassa inesistente: %1 (le casse dell'agenzia "
                              "sono %2)\n")
                   .arg(parsed.desk)
                   .arg(suite::desksText());
        return ExitUsage;
    }
    // Must come before the working date is filled in below: a list without --date needs the date
    // to stay invalid, or it would shrink to one day and lose the months and years.
    if (parsed.list) {
        listClosings(parsed, out);
        // A month's or year's closing belongs to no single day, so a list narrowed by --date
        // leaves them out.
        if (!parsed.date.isValid())
            listPeriodClosings(parsed.desk, out);
        return 0;
    }
    // As closedesk proposes it.
    if (parsed.counted == 0 && !parsed.date.isValid())
        parsed.date = suite::workingDate(parsed.desk);
    // The order of the branches matters little, since parse() refuses --period with --counted.
    // With --period the date above has been filled in too, but that branch does not use it.
    closedesk::ClosingReport report;
    if (parsed.period > 0) {
        const std::optional<closedesk::RecordedPeriodClosing> recorded =
            closedesk::RecordedPeriodClosing::read(parsed.desk, parsed.period);
        if (!recorded) {
            err << QStringLiteral("deskadmin report: nessuna chiusura di mese o d'anno n. %1 "
                                  "registrata per la cassa %2\n")
                       .arg(parsed.period)
                       .arg(parsed.desk);
            return ExitNoClosing;
        }
        report = recorded->report;
    } else if (parsed.counted > 0) {
        const std::optional<closedesk::RecordedClosing> recorded =
            closedesk::RecordedClosing::read(parsed.desk, parsed.counted);
        // With --counted a date acts as a cross-check: closing 12 recorded for another day than
        // the one given is refused just like a number that does not exist, and the message then
        // names the day.
        if (!recorded || (parsed.date.isValid() && recorded->date != parsed.date)) {
            err << QStringLiteral("deskadmin report: nessuna chiusura n. %1 registrata per la "
                                  "cassa %2%3\n")
                       .arg(parsed.counted)
                       .arg(parsed.desk)
                       .arg(parsed.date.isValid()
                                ? QStringLiteral(" il %1").arg(dayText(parsed.date))
                                : QString());
            return ExitNoClosing;
        }
        // A recorded closing brings its own report along, while the branch below builds one from a
        // fresh reading of the day.
        report = recorded->report;
    } else {
        report =
            closedesk::ClosingReport::of(closedesk::DayClosing::read(parsed.desk, parsed.date));
    }
    if (parsed.pdf.isEmpty()) {
        out << report.toText();
        return 0;
    }
    const closedesk::ReportPages::PdfOutcome pdf =
        closedesk::ReportPages(report).writePdf(parsed.pdf, QStringLiteral("deskadmin"));
    // The path and page count are announced only after this test, so the success line never
    // appears for a file that was not written.
    if (!pdf.written()) {
        err << QStringLiteral("deskadmin report: %1; la chiusura non è stata salvata\n")
                   .arg(pdf.failure);
        return ExitNotWritten;
    }
    out << QStringLiteral("Chiusura scritta in %1 (%2 pagine)\n").arg(parsed.pdf).arg(pdf.pages);
    return 0;
}

} // namespace desk::admin
