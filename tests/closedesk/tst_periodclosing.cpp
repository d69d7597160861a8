// The closings of a desk's month and year: recorded through the closing window with F8 and F10
// once the period is over and each of its days closed, their figures the sum of the days'
// closings and the running totals since the desk's first registration, the chain head of the
// period's last registration on their pages, printed again and listed by deskadmin, refused
// calmly while the period is open, a day of it not closed, or when closed already, and held
// against the books by the check; on SQLite and PostgreSQL.

#include "ClosingFixture.h"

#include "admin/BooksCheck.h"
#include "closedesk/DayClosing.h"
#include "closedesk/DayClosingWindow.h"
#include "closedesk/DrawerCount.h"
#include "closedesk/PeriodClosing.h"
#include "closedesk/RecordedClosing.h"
#include "closedesk/RecordedPeriodClosing.h"
#include "posting/RegistrationSeal.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/suite/WorkingDay.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ProgramRun.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTextStream>
#include <QtTest>

#include <cmath>

using desk::closedesk::DayClosing;
using desk::closedesk::PeriodClosing;
using desk::closedesk::RecordedClosing;
using desk::closedesk::RecordedPeriodClosing;
using desk::test::ClosingFixture;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;
using Kind = PeriodClosing::Kind;

namespace {

// The single registration of November, 70,00 in cash. It falls in 2024 but outside December, so it
// tells the month's totals from the year's and the running ones.
const QDate November(2024, 11, 29);
const QDate Yesterday = ClosingFixture::day().addDays(-1); // 13/12, registration 9
const QDate NextYear(2025, 1, 2);

// Runs the administrator's program as a separate process on the test's books. The connections of
// this process are closed first, so that the two programs do not hold the same database open
// together. Later queries in the tests open their connection again.
desk::test::ProgramOutcome deskadmin(const QStringList &args)
{
    desk::store::Database::closeAll();
    return desk::test::runProgram(QStringLiteral(DESKADMIN_PATH), args);
}

// Euro amounts are doubles, so sums of them can differ in the last bits. Whole cents compare
// exactly. Rounding is needed because a plain cast cuts: 0.29 * 100 is 28.999999999999996, which
// would become 28 instead of 29.
qint64 cents(double euro)
{
    return std::llround(euro * 100);
}

// The figures a period's closing sums: entries and exits by column, settlement by kind.
struct Totals
{
    int registrations = 0;
    // Keyed by column code, entries first and exits second, in cents. operator[] creates a missing
    // column with both sums at zero, so add() needs no separate first case.
    QMap<QString, std::pair<qint64, qint64>> columns;
    qint64 entries = 0;
    qint64 exits = 0;
    qint64 cashEuro = 0;
    qint64 chequesEuro = 0;
    qint64 postal = 0;
    qint64 settled = 0;

    // Adds one closing's figures to the sums. Amounts are rounded to cents one by one before they
    // are added, so the result is the same in whatever order the days come.
    void add(const DayClosing &day)
    {
        registrations += int(day.registrations.size());
        for (const DayClosing::Column &c : day.columns) {
            columns[c.code].first += cents(c.entries);
            columns[c.code].second += cents(c.exits);
        }
        entries += cents(day.columnsTotal.entries);
        exits += cents(day.columnsTotal.exits);
        cashEuro += cents(day.settlement.cashEuro);
        chequesEuro += cents(day.settlement.chequesEuro);
        postal += cents(day.settlement.postal);
        settled += cents(day.settlement.total);
    }
    // Compares member by member, the map of columns included. A figure added to the struct enters
    // the comparison without further code, provided add() fills it too.
    bool operator==(const Totals &) const = default;
};

// The days' closings of those days summed, each day as its last recorded closing covered it.
Totals closedDays(const QList<QDate> &days)
{
    // Reads the days again from the books, up to the registration their last recorded closing
    // ended with. A day without a recorded closing has an empty list, and last() on that is not
    // allowed, so callers pass days that addBooks() has closed.
    Totals totals;
    for (const QDate &day : days)
        totals.add(DayClosing::read(1, day, RecordedClosing::list(1, day).last().lastRegistration));
    return totals;
}

// Takes the closing computed for a whole period through the same add() as the days, so both sides
// of a comparison are rounded to cents in the same way.
Totals totalsOf(const DayClosing &days)
{
    Totals totals;
    totals.add(days);
    return totals;
}

// Counts the rows of a table in the shared books, for desk 1 and desk 2 alike. The table name is
// put into the statement as it stands, so it has to be a plain identifier; the tests pass
// literals.
int rows(const QString &table)
{
    desk::store::Query query(QString::fromLatin1(desk::store::FondoDat),
                             QStringLiteral("SELECT COUNT(*) AS Righe FROM %1").arg(table));
    query.open();
    const int count = query.integer(QStringLiteral("Righe"));
    query.close();
    return count;
}

// The check's lines about the closings of months and years.
QStringList periodFaults()
{
    // Runs the whole check into a string and keeps the lines that speak of period closings. Faults
    // the check finds elsewhere, for instance about a registration deleted on purpose, do not
    // disturb the comparison. The stream buffers its output, so without the flush the report could
    // be split while still incomplete.
    QString report;
    QTextStream out(&report);
    desk::admin::BooksCheck(out).run();
    out.flush();
    QStringList faults;
    for (const QString &line : report.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("chiusura del mese")) ||
            line.contains(QStringLiteral("chiusura dell'anno")) ||
            line.contains(QStringLiteral("chiusura di periodo")))
            faults << line.trimmed();
    return faults;
}

QString pdfText(const QString &path)
{
    // Gives an empty text when pdftotext is not installed. The caller then leaves out the
    // comparisons of the pages instead of failing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QString();
    // Without the line of the moment it was printed, which is the printing's own.
    QStringList lines =
        desk::test::runProgram(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .out.split(QLatin1Char('\n'));
    lines.removeIf(
        [](const QString &line) { return line.contains(QStringLiteral("Stampato il")); });
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestPeriodClosing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

    // The fixture's two December days of desk 1 and a day of November before them, sealed as
    // posted; the days given closed, and the working date moved on to the next year when asked.
    void addBooks(TempAliases::Engine engine, const QList<QDate> &closed, bool yearOver)
    {
        // Numbers do not follow the dates here: 29/11 holds number 10, 13/12 number 9, and 14/12
        // the numbers 1 to 8. A period's last registration is therefore that of its last day,
        // which is not the highest number.
        m_aliases = std::make_unique<TempAliases>(engine);
        m_aliases->addAgency();
        ClosingFixture::addDay(*m_aliases);
        // The three rows of one registration share this key. Its header, its column ASSI and its
        // cash carry the same 70,00, so what November adds to the columns is also settled.
        const QVariantMap key{
            {"Cassa", 1}, {"NumeroRegistrazione", 10}, {"DataRegistrazione", November}};
        QVariantMap header = key;
        header.insert({{"CausaleMastrino", "MO10"}, {"TotaleOperazione", 70.0}});
        m_aliases->insert(QStringLiteral("Movimenti"), header);
        QVariantMap column = key;
        column.insert({{"Colonna", "ASSI"}, {"ColonnaEntrata", 70.0}, {"ColonnaUscita", 0.0}});
        m_aliases->insert(QStringLiteral("Colonne"), column);
        QVariantMap drawer = key;
        drawer.insert({{"ABICAB", "000000001"}, {"ContanteEuro", 70.0}});
        m_aliases->insert(QStringLiteral("Finanziario"), drawer);
        // Comes after the rows are complete and before the closings are recorded. The seals have
        // to be there already for a closing to carry the head of their chain.
        desk::posting::sealUnsealedRegistrations();
        for (const QDate &day : closed)
            RecordedClosing::record(1, day, desk::closedesk::DrawerCount());
        if (yearOver) {
            // Desk 2 shares the working date.
            RecordedClosing::record(2, ClosingFixture::day(), desk::closedesk::DrawerCount());
            // Moves the working date from 14/12/2024 to 2/1/2025, past the last day of December
            // and of the year, which makes both periods ready to close. The move is refused while
            // a desk sharing the date has its day open, hence the closing of desk 2 just above.
            const desk::suite::WorkingDayMove move = desk::suite::openNextWorkingDay(1, NextYear);
            QVERIFY2(move.moved(), qPrintable(move.refusal));
        }
    }

    // The closing window on the date typed, shown and active.
    std::unique_ptr<desk::closedesk::DayClosingWindow> openWindow(const QDate &day)
    {
        // Returns null when the window does not become active in time, which the callers check
        // with QVERIFY. Without an active window there is no focus widget for the function keys to
        // go to.
        auto window = std::make_unique<desk::closedesk::DayClosingWindow>();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        auto *dateBox = window->findChild<desk::controls::DateEdit *>(QStringLiteral("edData"));
        dateBox->setFocus();
        // The box already shows a date, so its text is selected first and the typed date replaces
        // it. The focus stays in the box: the function key that follows has to work with a date
        // that has not been left with Tab.
        dateBox->selectAll();
        QTest::keyClicks(dateBox, day.toString(QStringLiteral("dd/MM/yyyy")));
        return window;
    }

private Q_SLOTS:
    void cleanup()
    {
        // The connections are closed while the temporary databases still exist, and only then are
        // the aliases given up. This also runs after a skipped row, where m_aliases is still null
        // and reset() does nothing.
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    // F8 on a December date records December, F10 the year: the period's figures are the sum of
    // its days' closings, the running ones those of every day since the first registration; the
    // pages carry the chain head after the period's last registration and print again as they
    // were recorded, as text and PDF; deskadmin lists them and refuses a second December.
    void monthAndYearThroughTheWindow_data() { TempAliases::addEngineRows(); }
    void monthAndYearThroughTheWindow()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        addBooks(engine, {November, Yesterday, ClosingFixture::day()}, true);
        QVERIFY(m_aliases);
        // 14/12 is not the last day of December. The window has to find the month and the year
        // from whatever day of theirs is typed.
        const auto window = openWindow(ClosingFixture::day());
        QVERIFY(window);
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("lbLegenda"))
                    ->text()
                    .contains(QStringLiteral("F8 = Chiusura mese - F10 = Chiusura anno")));
        // The key goes to the widget holding the focus, the date box, as it would from the
        // operator's keyboard. The window then handles it from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QCOMPARE(window->deskStatusBar()->notice(),
                 QStringLiteral("Chiusura del mese n. 1 registrata."));
        QCOMPARE(window->shownPages(), 1);
        // F6 saves the pages just recorded.
        const QString saved = m_aliases->folder() + QStringLiteral("/dicembre.pdf");
        QString proposed;
        {
            // The answerer has to be ready before F6, because the key press does not return while
            // the save dialog is open. The braces end its life before F10, which is expected to
            // open no dialog.
            ModalAnswerer answers;
            answers.then(ModalAnswerer::saveAs(saved, &proposed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(answers.waitForCount(1));
        }
        // The name offered holds the kind of closing, the desk and the period as year and month,
        // so files of different months do not take each other's name.
        QVERIFY2(proposed.endsWith(QStringLiteral("/ChiusuraMese_Cassa1_2024-12.pdf")),
                 qPrintable(proposed));
        QVERIFY(QFileInfo(saved).size() > 0);
        // The window the dialog leaves, active again as the operator finds it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The year gets number 2 although it is the first year closed: months and years of a desk
        // share one numbering. November, recorded further down, becomes number 3 for the same
        // reason.
        QTest::keyClick(window->focusWidget(), Qt::Key_F10);
        QCOMPARE(window->deskStatusBar()->notice(),
                 QStringLiteral("Chiusura dell'anno n. 2 registrata."));
        // A closing is a row and its seal, written together. Two closings must leave two of each.
        QCOMPARE(rows(QStringLiteral("ChiusurePeriodo")), 2);
        QCOMPARE(rows(QStringLiteral("SigilliChiusurePeriodo")), 2);

        const std::optional<RecordedPeriodClosing> month = RecordedPeriodClosing::read(1, 1);
        QVERIFY(month);
        QCOMPARE(month->kind, Kind::Month);
        // The bounds are those of the calendar month, though the books hold registrations on two
        // of its days only. lastDay, checked below, is the last day with registrations.
        QCOMPARE(month->from, QDate(2024, 12, 1));
        QCOMPARE(month->to, QDate(2024, 12, 31));
        QCOMPARE(month->firstRegistration, 1);
        // Number 8 is the last registration of 14/12. Number 9 is higher but belongs to the day
        // before, so the highest number of the month would be the wrong answer.
        QCOMPARE(month->lastRegistration, 8);
        QCOMPARE(month->lastDay, ClosingFixture::day());

        // Computed anew from the books, apart from the recorded row. The test can so compare three
        // things: the days summed, the period as computed, and the figures the row kept.
        const PeriodClosing december = PeriodClosing::read(1, Kind::Month, ClosingFixture::day());
        // The days summed, less the 300,00 in cash the carry-forward of 14/12 only took over from
        // the day before: the period counts the drawer it opened with once, as its columns do.
        const auto lessCarriedAgain = [](Totals totals) {
            // 30000 cents are the 300,00. They come off the cash and the settled total, which
            // contains the cash, and off nothing else. The entries and exits of the columns need
            // no correction.
            totals.cashEuro -= 30000;
            totals.settled -= 30000;
            return totals;
        };
        const Totals days = lessCarriedAgain(closedDays({Yesterday, ClosingFixture::day()}));
        QCOMPARE(totalsOf(december.period), days);
        // What the columns leave and what was settled part by as much as in the days summed.
        const auto unsettled = [](const DayClosing &day) {
            // The days are summed here without taking off the 300,00. The period's settled total
            // is 300,00 lower than theirs, so an equal difference means that its column balance is
            // 300,00 lower as well. Correcting one side alone would show up here.
            return cents(day.columnsTotal.balance) - cents(day.settlement.total);
        };
        qint64 daysUnsettled = 0;
        for (const QDate &day : {Yesterday, ClosingFixture::day()})
            daysUnsettled += unsettled(
                DayClosing::read(1, day, RecordedClosing::list(1, day).last().lastRegistration));
        QCOMPARE(unsettled(december.period), daysUnsettled);
        QCOMPARE(days.registrations, 10); // the carry-forward, 1 to 8, and 9 the day before
        // In cents, 249950 together, that is 2.499,50 entered and nothing paid out. The figures
        // are written out so that one column is held against known amounts and not just against
        // another calculation of the program.
        QCOMPARE(days.columns.value(QStringLiteral("ASSI")),
                 std::pair(qint64(15050 + 25000 + 100000 + 8000 + 2000 + 99900), qint64(0)));
        const Totals sinceFirst =
            lessCarriedAgain(closedDays({November, Yesterday, ClosingFixture::day()}));
        QCOMPARE(totalsOf(december.running), sinceFirst);
        // The running totals exceed those of December by November's 70,00, the one registration
        // before the month. Equal totals would mean that the running figures had started with the
        // month.
        QCOMPARE(sinceFirst.settled - days.settled, qint64(7000));
        // The recorded figures are held in whole cents, so they compare directly with the sums
        // made here.
        QCOMPARE(month->figures.entries, days.entries);
        QCOMPARE(month->figures.exits, days.exits);
        QCOMPARE(month->figures.settled, days.settled);
        QCOMPARE(month->figures.runningEntries, sinceFirst.entries);
        QCOMPARE(month->figures.runningSettled, sinceFirst.settled);
        // The year began before the desk's first registration: its totals are the running ones.
        const std::optional<RecordedPeriodClosing> year = RecordedPeriodClosing::read(1, 2);
        QVERIFY(year);
        QCOMPARE(year->kind, Kind::Year);
        // Both days of December and the one of November lie in 2024, so the year's own figures
        // equal the running ones. The month's do not, which shows that the two kinds take
        // different bounds.
        QCOMPARE(year->figures.entries, sinceFirst.entries);
        QCOMPARE(year->figures.settled, sinceFirst.settled);
        QCOMPARE(year->figures.runningSettled, sinceFirst.settled);

        // The head is asked for by number and day together: number 8 of 14/12, the last
        // registration the month covers.
        const desk::posting::ChainHead head = desk::posting::headAfter(1, 8, ClosingFixture::day());
        QVERIFY(!head.isEmpty());
        QCOMPARE(month->headSeal, head.seal);
        const QString text = month->report.toText();
        // The page gives the lowest and the highest number of the month, 1 and 9, while the row
        // keeps 8 as the last registration. Both are right: number 9 was posted on the 13th,
        // number 8 on the 14th.
        for (const QString &shown :
             {QStringLiteral("Chiusura del mese - "),
              QStringLiteral("Cassa 1 - Mese di dicembre 2024"),
              QStringLiteral("Registrazioni dal n. 00001 al n. 00009"),
              QStringLiteral("Chiusura del mese n. 1 registrata il"),
              desk::closedesk::headText(1, head), QStringLiteral("Movimenti per colonna del mese"),
              QStringLiteral("Progressivi per colonna dalla prima registrazione (29/11/2024)"),
              QStringLiteral("Regolamento progressivo dalla prima registrazione"),
              QStringLiteral("13/12/2024"),
              desk::closedesk::formatAmount(double(days.settled) / 100),
              desk::closedesk::formatAmount(double(sinceFirst.settled) / 100)})
            QVERIFY2(text.contains(shown), qPrintable(shown + QLatin1Char('\n') + text));

        const desk::test::ProgramOutcome again =
            deskadmin({QStringLiteral("report"), QStringLiteral("--desk"), QStringLiteral("1"),
                       QStringLiteral("--period"), QStringLiteral("1")});
        QCOMPARE(again.exitCode, 0);
        // The whole output has to equal the recorded pages, with nothing printed before or after
        // them. The program runs in its own process, so it can only take them from the database.
        QCOMPARE(again.out, text);
        const QString pdf = m_aliases->folder() + QStringLiteral("/mese.pdf");
        QCOMPARE(deskadmin({QStringLiteral("report"), QStringLiteral("--desk"), QStringLiteral("1"),
                            QStringLiteral("--period"), QStringLiteral("1"),
                            QStringLiteral("--pdf"), pdf})
                     .exitCode,
                 0);
        // Runs of blanks and line ends become single blanks. The columns laid out by pdftotext
        // then do not break up the phrases searched for below.
        const QString pages = pdfText(pdf).simplified();
        if (!pages.isEmpty()) {
            // The PDF saved from the window with F6 and the one made by deskadmin carry the same
            // text, the line with the moment of printing left aside.
            QCOMPARE(pages, pdfText(saved).simplified());
            QVERIFY2(pages.contains(QStringLiteral("Cassa 1 - Mese di dicembre 2024")),
                     qPrintable(pages));
            QVERIFY(pages.contains(
                QStringLiteral("Testa della catena dei sigilli della cassa 1: ") + head.text()));
            QVERIFY(pages.contains(QStringLiteral("Regolamento del mese")));
            QVERIFY(pages.contains(desk::closedesk::formatAmount(double(days.settled) / 100)));
        }

        const desk::test::ProgramOutcome list =
            deskadmin({QStringLiteral("report"), QStringLiteral("--desk"), QStringLiteral("1"),
                       QStringLiteral("--list")});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(QStringLiteral("Chiusure dei mesi e degli anni")),
                 qPrintable(list.out));
        // The line break before the number ties it to the start of a line. Without it the 1 could
        // be the last digit of another number.
        QVERIFY(list.out.contains(QRegularExpression(QStringLiteral("\\n1 +mese 12/2024 "))));
        QVERIFY(list.out.contains(QRegularExpression(QStringLiteral("\\n2 +anno 2024 "))));

        const desk::test::ProgramOutcome second =
            deskadmin({QStringLiteral("close-period"), QStringLiteral("--desk"),
                       QStringLiteral("1"), QStringLiteral("--month"), QStringLiteral("2024-12")});
        // A refusal has its own exit code, and its reason goes to the error output. The sentence
        // is compared up to the date of recording, which changes with the day the test runs.
        QCOMPARE(second.exitCode, 3);
        QVERIFY2(second.err.contains(QStringLiteral("La cassa 1 ha già chiuso il mese di dicembre "
                                                    "2024: chiusura del mese n. 1 registrata il")),
                 qPrintable(second.err));
        QCOMPARE(rows(QStringLiteral("ChiusurePeriodo")), 2);
        // November, closed by the administrator.
        const desk::test::ProgramOutcome november =
            deskadmin({QStringLiteral("close-period"), QStringLiteral("--desk"),
                       QStringLiteral("1"), QStringLiteral("--month"), QStringLiteral("2024-11")});
        QCOMPARE(november.exitCode, 0);
        QVERIFY2(november.out.contains(QStringLiteral("Chiusura del mese n. 3 registrata")),
                 qPrintable(november.out));
        // The check accepts the three closings as they stand, among them the one recorded out of
        // calendar order.
        QVERIFY(periodFaults().isEmpty());
    }

    // F8 while the month is not done, or done already: said why, calmly, and nothing written.
    void monthRefused_data()
    {
        QTest::addColumn<TempAliases::Engine>("engine");
        QTest::addColumn<bool>("yesterdayClosed");
        QTest::addColumn<bool>("yearOver");
        // Counts the presses of F8, the refused one included. With 1 the first press is refused;
        // with 2 the first records the month and the second is refused.
        QTest::addColumn<int>("recordings");
        QTest::addColumn<QString>("refusal");
        for (const auto &[engine, name] :
             {std::pair{TempAliases::Engine::Sqlite, "SQLite"},
              std::pair{TempAliases::Engine::Postgres, "PostgreSQL"}}) {
            // The year is over, and November and 14/12 are closed, so the open day of 13/12 is the
            // one thing in the way. The refusal has to name that day.
            QTest::addRow("%s, giornata non chiusa", name)
                << engine << false << true << 1
                << QStringLiteral("La giornata del 13/12/2024 della cassa 1 non è chiusa: "
                                  "registrare prima la sua chiusura (F3, F9), poi la chiusura del "
                                  "mese.");
            // The days are closed, but the working date is still 14/12. More could be registered
            // until 31/12, so the month cannot be closed yet.
            QTest::addRow("%s, mese in corso", name)
                << engine << true << false << 1
                << QStringLiteral("Per la cassa 1 il mese di dicembre 2024 non è ancora finito: la "
                                  "giornata di lavoro è del 14/12/2024. Il mese si chiude dopo il "
                                  "passaggio a una giornata successiva al 31/12/2024.");
            // The date in the message is that of the computer's clock, when the closing was
            // recorded. It is not the working date, which stands at 2/1/2025.
            QTest::addRow("%s, già chiuso", name)
                << engine << true << true << 2
                << QStringLiteral(
                       "La cassa 1 ha già chiuso il mese di dicembre 2024: chiusura del "
                       "mese n. 1 registrata il %1. Un periodo si chiude una volta sola.")
                       .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    void monthRefused()
    {
        QFETCH(TempAliases::Engine, engine);
        QFETCH(bool, yesterdayClosed);
        QFETCH(bool, yearOver);
        QFETCH(int, recordings);
        QFETCH(QString, refusal);
        DESK_SKIP_WITHOUT_SERVER(engine);
        QList<QDate> closed{November, ClosingFixture::day()};
        if (yesterdayClosed)
            closed << Yesterday;
        addBooks(engine, closed, yearOver);
        QVERIFY(m_aliases);
        const auto window = openWindow(ClosingFixture::day());
        QVERIFY(window);
        // The presses expected to succeed come before the answerer exists. They record without a
        // message box, and the count of rows confirms it before the refused press.
        const int recorded = recordings - 1;
        for (int i = 0; i < recorded; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QCOMPARE(rows(QStringLiteral("ChiusurePeriodo")), recorded);
        ModalAnswerer answers;
        answers.message();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QVERIFY(answers.waitForCount(1));
        // Comparing the whole list checks the wording and also that a single message was shown.
        QCOMPARE(answers.messages(), QStringList{refusal});
        // A refusal leaves neither a row nor a seal behind. In the third case the one closing
        // recorded before stays as it was.
        QCOMPARE(rows(QStringLiteral("ChiusurePeriodo")), recorded);
        QCOMPARE(rows(QStringLiteral("SigilliChiusurePeriodo")), recorded);
    }

    // The books changed under a recorded month, or the month's own row, or the month deleted with
    // its seal: the check names the closing and what no longer agrees.
    void checkHoldsTheMonthAgainstTheBooks_data()
    {
        QTest::addColumn<TempAliases::Engine>("engine");
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QStringList>("faults");
        // The check names the closing by its number and its period, and this prefix stands before
        // the faults in its figures. Faults of the seals call it "chiusura di periodo" instead, so
        // those lines are written out in full.
        const QString month = QStringLiteral("cassa 1 chiusura del mese n. 1 (il mese di dicembre "
                                             "2024): ");
        for (const auto &[engine, name] :
             {std::pair{TempAliases::Engine::Sqlite, "SQLite"},
              std::pair{TempAliases::Engine::Postgres, "PostgreSQL"}}) {
            // Raises an entry of registration 1 by 100,00. The month goes from 3.779,50 to
            // 3.879,50 and the running total from 3.849,50 to 3.949,50. Both faults are expected,
            // since the registration counts in both totals.
            QTest::addRow("%s, importo di una registrazione", name)
                << engine
                << QStringList{QStringLiteral(
                       "UPDATE Colonne SET ColonnaEntrata = 1100 WHERE Cassa "
                       "= 1 AND NumeroRegistrazione = 1 AND Colonna = "
                       "'AGEN'")}
                << QStringList{month + QStringLiteral("Entrate del periodo: 3.779,50 quando fu "
                                                      "registrata, 3.879,50 nei libri"),
                               month + QStringLiteral("Entrate progressive: 3.849,50 quando fu "
                                                      "registrata, 3.949,50 nei libri")};
            // Deleting the header of number 8 moves the end of the range from 8 to 7 and the count
            // from 10 to 9. The count is larger than the range because it includes the
            // carry-forward and number 9 of the day before.
            QTest::addRow("%s, registrazione cancellata", name)
                << engine
                << QStringList{QStringLiteral("DELETE FROM Movimenti WHERE Cassa = 1 AND "
                                              "NumeroRegistrazione = 8")}
                << QStringList{month + QStringLiteral("copriva le registrazioni dal n. 1 al n. "
                                                      "8, i libri ne hanno dal n. 1 al n. 7"),
                               month + QStringLiteral("Registrazioni del periodo: 10 quando fu "
                                                      "registrata, 9 nei libri")};
            // Here the closing itself is changed and the books are not. It is caught twice: the
            // row no longer matches its seal, and its figure of 1,00 no longer matches the
            // 3.539,50 of the books.
            QTest::addRow("%s, chiusura del mese cambiata", name)
                << engine << QStringList{QStringLiteral("UPDATE ChiusurePeriodo SET Regolato = 1")}
                << QStringList{QStringLiteral("cassa 1 chiusura di periodo n. 1: la chiusura "
                                              "registrata non corrisponde al suo sigillo "
                                              "(modificata dopo la registrazione)"),
                               month + QStringLiteral("Regolato nel periodo: 1,00 quando fu "
                                                      "registrata, 3.539,50 nei libri")};
            // With row and seal both gone, nothing is left in these two tables to disagree. The
            // loss shows because the chain of the registrations' seals also attests closing number
            // 1, while the closings now end at number 0.
            QTest::addRow("%s, chiusura del mese cancellata con il suo sigillo", name)
                << engine
                << QStringList{QStringLiteral("DELETE FROM ChiusurePeriodo"),
                               QStringLiteral("DELETE FROM SigilliChiusurePeriodo")}
                << QStringList{QStringLiteral("cassa 1: la catena dei sigilli delle registrazioni "
                                              "attesta la chiusura di periodo n. 1, le chiusure "
                                              "dei mesi e degli anni arrivano al n. 0: quelle "
                                              "dopo il n. 0 sono state cancellate con i loro "
                                              "sigilli")};
        }
    }
    void checkHoldsTheMonthAgainstTheBooks()
    {
        QFETCH(TempAliases::Engine, engine);
        QFETCH(QStringList, change);
        QFETCH(QStringList, faults);
        DESK_SKIP_WITHOUT_SERVER(engine);
        addBooks(engine, {November, Yesterday, ClosingFixture::day()}, true);
        QVERIFY(m_aliases);
        // Recorded by a direct call, as the window has its own test. The optional closing is empty
        // after a refusal, and the reason is printed then.
        const desk::closedesk::PeriodRecording recording =
            RecordedPeriodClosing::record(1, Kind::Month, ClosingFixture::day());
        QVERIFY2(recording.closing, qPrintable(recording.refusal));
        // The check has to be silent before the change. The faults found afterwards are then due
        // to the change and not to the way the books were set up.
        QCOMPARE(periodFaults(), QStringList());
        for (const QString &statement : change)
            m_aliases->exec(QStringLiteral("FondoDat"), statement);
        const QStringList found = periodFaults();
        // Looks for the expected lines among those found, so further faults about the same closing
        // are allowed. The message shows the complete list, to tell a changed wording from a
        // missing fault.
        for (const QString &fault : faults)
            QVERIFY2(found.contains(QStringLiteral("ERRORE ") + fault),
                     qPrintable(fault + QStringLiteral("\n") + found.join(QLatin1Char('\n'))));
    }
};

DESK_TEST_MAIN(TestPeriodClosing)
#include "tst_periodclosing.moc"
