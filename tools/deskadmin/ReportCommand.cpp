/*
 * Produces the closing report of one cash desk and one day, as text on the output stream or as a
 * PDF file. The arguments are parsed first, then the desk is checked against the agency's desks,
 * and only then is the closing read. Exit code 0 means the report was delivered, 1 that the PDF
 * was not written, 2 that the arguments or the desk were refused.
 */
#include "ReportCommand.h"

#include "closing/ClosingReport.h"
#include "closing/DayClosing.h"
#include "closing/ReportPages.h"
#include "runtime/suite/CashDesk.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace desk::admin {

namespace {

constexpr int ExitNotWritten = 1;
constexpr int ExitUsage = 2;

// The other fields are fit for a report only while error is empty.
struct ReportArguments
{
    int cashDesk = 0;
    QDate date;
    QString pdf;
    QString error;
};

ReportArguments parse(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption desk(QStringLiteral("desk"), QString(), QStringLiteral("N"));
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("DATA"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    parser.addOptions({desk, date, pdf});
    ReportArguments parsed;
    // The parser skips the first element as the program's name, hence the added one. parse() hands
    // errors back, where process() would print them and end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("deskadmin")} + args)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // The command word must be the only positional argument: "report 3" is refused.
    if (parser.positionalArguments() != QStringList{QStringLiteral("report")}) {
        parsed.error = QStringLiteral("argomenti non previsti");
        return parsed;
    }
    bool ok = false;
    // A missing --desk reads as empty text, which fails the conversion just as a word does. The
    // checks from here on do not stop at the first failure; the last one that fails supplies the
    // message.
    parsed.cashDesk = parser.value(desk).toInt(&ok);
    if (!ok || parsed.cashDesk <= 0)
        parsed.error = QStringLiteral("--desk vuole il numero della cassa");
    parsed.date = QDate::fromString(parser.value(date), Qt::ISODate);
    if (!parsed.date.isValid())
        parsed.error = QStringLiteral("--date vuole una data nella forma AAAA-MM-GG");
    parsed.pdf = parser.value(pdf);
    // isSet tells an absent --pdf, which means text output, from one given with an empty name.
    if (parser.isSet(pdf) && parsed.pdf.isEmpty())
        parsed.error = QStringLiteral("--pdf vuole il nome del file");
    return parsed;
}

} // namespace

bool reportWritesPdf(const QStringList &args)
{
    // Only the file name counts here: "report --desk 0 --pdf x.pdf" still gives true, because
    // parse reads the name after a bad desk. An empty list gives false, since value(0) is then
    // empty text.
    return args.value(0) == QLatin1String("report") && !parse(args).pdf.isEmpty();
}

int runReport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const ReportArguments parsed = parse(args);
    if (!parsed.error.isEmpty()) {
        err << QStringLiteral("deskadmin report: %1\n").arg(parsed.error)
            << QStringLiteral("uso: deskadmin report --desk N --date AAAA-MM-GG [--pdf FILE]\n");
        return ExitUsage;
    }
    if (!suite::IsCashDesk(parsed.cashDesk)) {
        err << QStringLiteral("deskadmin report: Cassa inesistente: %1 (le casse dell'agenzia "
                              "sono %2)\n")
                   .arg(parsed.cashDesk)
                   .arg(suite::CashDesksText());
        return ExitUsage;
    }
    const closing::ClosingReport report =
        closing::ClosingReport::of(closing::DayClosing::read(parsed.cashDesk, parsed.date));
    if (parsed.pdf.isEmpty()) {
        out << report.toText();
        return 0;
    }
    const closing::ReportPages::PdfOutcome pdf =
        closing::ReportPages(report).WritePdf(parsed.pdf, QStringLiteral("deskadmin"));
    if (!pdf.written()) {
        err << QStringLiteral("deskadmin report: %1; la chiusura non è stata salvata\n")
                   .arg(pdf.failure);
        return ExitNotWritten;
    }
    out << QStringLiteral("Chiusura scritta in %1 (%2 pagine)\n").arg(parsed.pdf).arg(pdf.pages);
    return 0;
}

} // namespace desk::admin
