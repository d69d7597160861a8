// The closing of a day read from the books: every figure of a day with each kind of registration
// and settlement, on SQLite and PostgreSQL; the same figures from deskadmin as text and as a PDF
// read back with pdftotext; an empty day; other desks and days left out.

#include "ClosingFixture.h"

#include "closedesk/ClosingReport.h"
#include "closedesk/DayClosing.h"
#include "runtime/store/Database.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ProgramRun.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using desk::closedesk::DayClosing;
using desk::test::ClosingFixture;
using desk::test::TempAliases;

namespace {

using Outcome = desk::test::ProgramOutcome;
using desk::test::runProgram;

// Puts "report" before the arguments and runs the administrator's program as a process of its own,
// so exit code, output and errors are those a user gets. It leaves this process's database
// connections as they are: a test that has just written rows calls Database::closeAll() first.
Outcome deskadmin(const QStringList &args)
{
    return runProgram(QStringLiteral(DESKADMIN_PATH), QStringList{QStringLiteral("report")} + args);
}

// Columns and their balances.
using Balances = QList<std::pair<QString, double>>;

// A line of the text or of the PDF's text holding the caption, with its blanks squeezed.
QString lineWith(const QString &text, const QString &caption)
{
    // Each line is squeezed before the caption is looked for, so captions are written with single
    // blanks whatever the column widths. The first line that holds the caption wins and is
    // returned whole; comparing it for equality therefore also proves that the line holds nothing
    // else.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().contains(caption))
            return line.simplified();
    // No line holds the caption: the empty result fails a comparison with an expected line, and
    // the tests that want a line absent check isEmpty().
    return QString();
}

} // namespace

// Each test fills a TempAliases of its own, so no test relies on rows written by another. Most
// figures come from one fixture day: changing ClosingFixture::addDay() moves the expected values
// here in the records, the text and the PDF together.
class TestDayClosing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, also when a check has
    // failed and returned early, so connections opened by one row are not carried into the next.
    void cleanup() { desk::store::Database::closeAll(); }

    // One data row for each engine; the test body fetches the row's engine and runs whole on it,
    // with the same expected figures.
    void figuresOfTheDay_data() { TempAliases::addEngineRows(); }
    void figuresOfTheDay()
    {
        QFETCH(TempAliases::Engine, engine);
        // Comes before the TempAliases, which needs the server to exist when the row's engine is
        // PostgreSQL.
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);

        // Reads in this process, without deskadmin, so that a wrong figure shows up here apart
        // from any question of how it is printed.
        const DayClosing day = DayClosing::read(1, ClosingFixture::day());
        QCOMPARE(day.agencyName, QStringLiteral("AGENZIA DI PROVA"));

        // Registrations by number, the carry-forward first; the other desk and day are not here.
        QList<int> numbers;
        // The numbers are gathered into a list because comparing lists checks order, gaps and
        // duplicates at once, and rows of another desk or day would make the list longer.
        for (const DayClosing::Registration &r : day.registrations)
            numbers << r.number;
        QCOMPARE(numbers, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        // The carry-forward is registration 0 and sits at index 0, so in this day a registration's
        // index is also its number; the checks below rely on that.
        QVERIFY(day.registrations.first().isCarryForward());
        QCOMPARE(day.registrations[1].reasonDescription, QStringLiteral("VERSAMENTO AGENTE"));
        QCOMPARE(day.registrations[1].agent, QStringLiteral("12"));
        QCOMPARE(day.registrations[1].agentName, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(day.registrations[5].agent, QStringLiteral("77")); // not in the agents' table
        QVERIFY(day.registrations[5].agentName.isEmpty());
        QVERIFY(day.registrations[2].agentName.isEmpty()); // no agent
        QCOMPARE(day.registrations[3].total, 100.0);       // Compensa keeps the total as typed
        // The carry-forward is not counted as the day's first number: the list starts at 0, yet
        // firstNumber() is 1. The heading of the printed closing shows the same range, 00001 to
        // 00008.
        QCOMPARE(day.firstNumber(), 1);
        QCOMPARE(day.lastNumber(), 8);
        // The carry-forward's 300.0 is in this sum. With the compensations of -10.0 it gives
        // 2890.5, which is also the columns' total balance, and that one starts from the 300.0
        // carried.
        QCOMPARE(day.registrationsTotal, 2900.5);

        // Columns in the catalogue's order: carried forward, the day's entries and exits, balance.
        struct Expected
        {
            // Expected values are matched with day.columns by position, so the order of the list
            // below is part of what is tested.
            const char *code;
            double carried, entries, exits, balance;
        };
        // In each row the balance is carried + entries - exits: for AGEN 500 + 1200 - 90 = 1610,
        // for ASSI -200 + 1500.5 - 0 = 1300.5. A column with nothing carried, such as RITA, starts
        // from 0 and may end negative.
        const QList<Expected> expected{{"IORD", 0, 80, 0, 80},
                                       {"AGEN", 500, 1200, 90, 1610},
                                       {"ASSI", -200, 1500.5, 0, 1300.5},
                                       {"RITA", 0, 0, 100, -100}};
        // A failed QCOMPARE returns from the test, so the loop below does not index past the end
        // when a column is lacking.
        QCOMPARE(day.columns.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const DayClosing::Column &c = day.columns[i];
            QCOMPARE(c.code, QString::fromLatin1(expected[i].code));
            QCOMPARE(c.carriedForward, expected[i].carried);
            QCOMPARE(c.entries, expected[i].entries);
            QCOMPARE(c.exits, expected[i].exits);
            QCOMPARE(c.balance, expected[i].balance);
        }
        QCOMPARE(day.columns[1].description, QStringLiteral("AGENTI"));
        // The totals are the sums down the four columns: carried 500 - 200 = 300, entries 80 +
        // 1200 + 1500.5 = 2780.5, exits 90 + 100 = 190, and so 300 + 2780.5 - 190 = 2890.5.
        QCOMPARE(day.columnsTotal.carriedForward, 300.0);
        QCOMPARE(day.columnsTotal.entries, 2780.5);
        QCOMPARE(day.columnsTotal.exits, 190.0);
        QCOMPARE(day.columnsTotal.balance, 2890.5);

        // Settlement, each means with its count.
        const DayClosing::Settlement &s = day.settlement;
        QCOMPARE(s.cashEuro, 960.5);
        QCOMPARE(s.cashEuroCount, 5);
        QCOMPARE(s.cashLire, 96813.5);
        QCOMPARE(s.cashLireCount, 1);
        // Lire are kept twice, as the amount in Lire and as its value in Euro: 96813.5 Lire are
        // 50.0 Euro at the fixture's rate. The Euro value is the one that enters the settlement's
        // total.
        QCOMPARE(s.cashLireInEuro, 50.0);
        QCOMPARE(s.chequesEuro, 500.0);
        QCOMPARE(s.chequesEuroCount, 1);
        QCOMPARE(s.chequesLire, 96813.5);
        QCOMPARE(s.chequesLireInEuro, 50.0);
        // Transfers are grouped by account, not listed singly: the second entry stands for two
        // transfers to the same account, 800.0 together.
        QCOMPARE(s.bankTransfers.size(), 2);
        QCOMPARE(s.bankTransfers[0].description, QStringLiteral("BANCA DUE - CENTRO"));
        QCOMPARE(s.bankTransfers[0].count, 1);
        QCOMPARE(s.bankTransfers[0].amount, 400.0);
        QCOMPARE(s.bankTransfers[1].account, QStringLiteral("000000012345"));
        QCOMPARE(s.bankTransfers[1].count, 2);
        QCOMPARE(s.bankTransfers[1].amount, 800.0);
        QCOMPARE(s.postal, 80.0);
        QCOMPARE(s.postalCount, 1);
        // All means added in Euro: cash 960.5, cash in Lire 50, cheques 500, cheques in Lire 50,
        // transfers 400 + 800, postal 80, which makes 2840.5.
        QCOMPARE(s.total, 2840.5);

        // The cheques to deposit, by bank.
        QCOMPARE(day.banks.size(), 2);
        // The bank with the cheque in Lire comes first, the one with the two cheques in Euro
        // second; the indexes below depend on this order.
        QCOMPARE(day.banks[0].abi, QStringLiteral("0200"));
        QCOMPARE(day.banks[0].lire, 96813.5);
        QCOMPARE(day.banks[1].name, QStringLiteral("BANCA UNO"));
        QCOMPARE(day.banks[1].cheques.size(), 2);
        QCOMPARE(day.banks[1].cheques[1].number, QStringLiteral("0000000112"));
        QCOMPARE(day.banks[1].euro, 500.0);
        // Counts single cheques over all banks, here 1 + 2, while settlement.chequesEuroCount is 1
        // for the same 500.0 because that count is not taken from the list of cheques.
        QCOMPARE(day.chequeCount, 3);
        QCOMPARE(day.chequesListedEuro, 500.0);
        QCOMPARE(day.chequesNotListed, 0.0);

        // Reconciliation: the compensation explains the totals, the forced squaring the rest.
        QCOMPARE(day.compensations, -10.0);
        // Owed is the registrations' total corrected by the compensations: 2900.5 - 10 = 2890.5.
        QCOMPARE(day.owed, 2890.5);
        // Owed less settled: 2890.5 - 2840.5 = 50. Registration 4 accounts for the whole of it,
        // with 250 owed and 200 settled, which is why the list of differences below has a single
        // entry.
        QCOMPARE(day.difference, 50.0);
        QCOMPARE(day.differences.size(), 1);
        QCOMPARE(day.differences[0].number, 4);
        QCOMPARE(day.differences[0].owed, 250.0);
        QCOMPARE(day.differences[0].settled, 200.0);
        QCOMPARE(day.differences[0].difference, 50.0);
    }

    // Cents summed as the books hold them and rounded once: three rows of 0.005 make 0.02, where
    // rounding each row would give 0.03.
    void centsRoundedOnce()
    {
        // No engine is named, so this runs once, on the one TempAliases takes by default.
        TempAliases aliases;
        aliases.addAgency();
        const QDate day = ClosingFixture::day();
        aliases.insert(QStringLiteral("Movimenti"), {{"Cassa", 1},
                                                     {"NumeroRegistrazione", 1},
                                                     {"DataRegistrazione", day},
                                                     {"TotaleOperazione", 0.015}});
        // The three rows are alike and belong to the same registration and column, so they can
        // only reach the closing as one sum.
        for (int i = 0; i < 3; ++i)
            aliases.insert(QStringLiteral("Colonne"), {{"Cassa", 1},
                                                       {"NumeroRegistrazione", 1},
                                                       {"DataRegistrazione", day},
                                                       {"Colonna", "ASSI"},
                                                       {"ColonnaEntrata", 0.005},
                                                       {"ColonnaUscita", 0.0}});
        const DayClosing closing = DayClosing::read(1, day);
        // One column although three rows were written: rows are grouped by column code. The size
        // is checked before the first element is used.
        QCOMPARE(closing.columns.size(), 1);
        QCOMPARE(closing.columns[0].entries, 0.02);
        QVERIFY(closing.columns[0].description.isEmpty()); // not in the catalogue
    }

    // Totals come from the books' amounts too, not from the rounded lines above them: two
    // columns and two banks of half a cent each show 0,01 apiece and 0,01 in all.
    void totalsRoundedOnce()
    {
        TempAliases aliases;
        aliases.addAgency();
        const QDate day = ClosingFixture::day();
        // The three fields that tie a row to its registration. Every row below starts from a copy
        // of this map, so what one row adds does not reach the next.
        const QVariantMap key{{"Cassa", 1}, {"NumeroRegistrazione", 1}, {"DataRegistrazione", day}};
        aliases.insert(QStringLiteral("Movimenti"), key);
        // Half a cent in each column: every line rounds up to 0.01, while the sum of the unrounded
        // amounts is 0.005 + 0.005 = 0.01. Adding the rounded lines would give 0.02.
        for (const char *column : {"AGEN", "ASSI"}) {
            QVariantMap row = key;
            row.insert({{"Colonna", column}, {"ColonnaEntrata", 0.005}, {"ColonnaUscita", 0.0}});
            aliases.insert(QStringLiteral("Colonne"), row);
        }
        // The same amounts again as cheques of two banks, because the list of cheques has lines
        // and a total of its own to round.
        for (const char *abi : {"0200", "0306"}) {
            QVariantMap cheque = key;
            cheque.insert({{"ABI", abi}, {"ImportoEuro", 0.005}, {"ImportoLire", 0.0}});
            aliases.insert(QStringLiteral("Assegni"), cheque);
        }
        const DayClosing closing = DayClosing::read(1, day);
        QCOMPARE(closing.columns.size(), 2);
        QCOMPARE(closing.columns[0].entries, 0.01);
        // The balance is rounded from the books' amount too, and with no exits it equals the
        // entries.
        QCOMPARE(closing.columns[1].balance, 0.01);
        QCOMPARE(closing.columnsTotal.entries, 0.01);
        QCOMPARE(closing.columnsTotal.balance, 0.01);
        QCOMPARE(closing.banks.size(), 2);
        QCOMPARE(closing.banks[1].euro, 0.01);
        QCOMPARE(closing.chequesListedEuro, 0.01);
    }

    void emptyDay_data() { TempAliases::addEngineRows(); }
    void emptyDay()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        // Desk 3 is one of the agency's desks but has no rows in the fixture. The day itself is
        // full for desk 1, so an empty result also shows that the reading is limited to the desk
        // asked.
        const DayClosing day = DayClosing::read(3, ClosingFixture::day());
        QVERIFY(day.isEmpty());
        QVERIFY(day.columns.isEmpty());
        QVERIFY(day.banks.isEmpty());
        // Compared with 0.0 the fuzzy comparison of QCOMPARE has no tolerance: the total must be
        // zero exactly, not nearly.
        QCOMPARE(day.settlement.total, 0.0);
        QCOMPARE(day.difference, 0.0);
        // An empty closing still makes a whole report: the sentence says that there was nothing,
        // and the totals are printed as 0,00 rather than left out.
        const QString text = desk::closedesk::ClosingReport::of(day).toText();
        QVERIFY(text.contains(QStringLiteral("Nessuna registrazione in questa giornata.")));
        QCOMPARE(lineWith(text, QStringLiteral("Totale regolato")),
                 QStringLiteral("Totale regolato 0,00"));
    }

    // deskadmin prints the same figures, for the desk and day asked and no other.
    void administratorText_data() { TempAliases::addEngineRows(); }
    void administratorText()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        // The rows were written through this process's connections, and from here on another
        // process reads the same database.
        desk::store::Database::closeAll();

        const Outcome outcome = deskadmin({QStringLiteral("--desk"), QStringLiteral("1"),
                                           QStringLiteral("--date"), QStringLiteral("2024-12-14")});
        QCOMPARE(outcome.exitCode, 0);
        const QString &text = outcome.out;
        // The carry-forward is told apart in words and does not widen the range to 00000.
        QVERIFY2(text.contains(QStringLiteral("Registrazioni dal n. 00001 al n. 00008, con "
                                              "riporto saldi")),
                 qPrintable(text));
        QCOMPARE(lineWith(text, QStringLiteral("Riporto MO01")),
                 QStringLiteral("Riporto MO01 RIPORTO SALDI RIPORTO SALDI 300,00"));
        QCOMPARE(lineWith(text, QStringLiteral("AGEN AGENTI")),
                 QStringLiteral("AGEN AGENTI 500,00 1.200,00 90,00 1.610,00"));
        // The cash holds 96813.5 Lire, printed without decimals and rounded up to 96.814; the Euro
        // beside it come from the amount in the books. The check further down that 96.813,50
        // appears nowhere covers the other places where Lire are printed.
        QCOMPARE(lineWith(text, QStringLiteral("Contanti in Lire")),
                 QStringLiteral("Contanti in Lire 1 96.814 50,00"));
        QCOMPARE(lineWith(text, QStringLiteral("Bonifico su c/c 000000012345")),
                 QStringLiteral("Bonifico su c/c 000000012345 (BANCA UNO - SEDE) 2 800,00"));
        QCOMPARE(lineWith(text, QStringLiteral("Versamenti su c/c postale")),
                 QStringLiteral("Versamenti su c/c postale 1 80,00"));
        QCOMPARE(lineWith(text, QStringLiteral("Totale distinta")),
                 QStringLiteral("Totale distinta (3 assegni) 96.814 500,00"));
        // The caption ends with a blank, so a longer word that begins the same way does not match.
        QCOMPARE(lineWith(text, QStringLiteral("Differenza ")), QStringLiteral("Differenza 50,00"));
        // The first line with this number is the one of the registrations' list, which shows the
        // total of 250,00, not the 200 that were settled.
        QCOMPARE(lineWith(text, QStringLiteral("00004 ")),
                 QStringLiteral("00004 MO10 VERSAMENTO AGENTE FORZATA 250,00"));
        // The agent by code and name; the code alone where the agents' table has no name.
        QCOMPARE(lineWith(text, QStringLiteral("00001 MO10")),
                 QStringLiteral("00001 MO10 VERSAMENTO AGENTE VERSAMENTO ROSSI 12 ROSSI MARIO "
                                "900,00"));
        QCOMPARE(lineWith(text, QStringLiteral("00005 MO10")),
                 QStringLiteral("00005 MO10 VERSAMENTO AGENTE DUE BONIFICI 77 1.000,00"));
        // Lire without cents, and nothing where a cheque has none.
        QCOMPARE(lineWith(text, QStringLiteral("0000000900")),
                 QStringLiteral("01000 SEDE 0000000900 Vaglia 14/12/2024 96.814 0,00"));
        QCOMPARE(lineWith(text, QStringLiteral("0000000111")),
                 QStringLiteral("01000 SEDE 0000000111 Bancario 14/12/2024 300,00"));
        QVERIFY(!text.contains(QStringLiteral("96.813,50")));
        for (const char *outsider : {"ALTRA CASSA", "IERI", "0000000777", "0000000999"})
            QVERIFY2(!text.contains(QString::fromLatin1(outsider)), outsider);

        // Whether the day's seals hold: rows written without a seal, then sealed, then one
        // registration altered by hand.
        const QString seals = QStringLiteral("Sigilli della giornata");
        // At most five numbers are named, then "e altre". The list starts at 1 here but at 0 once
        // the day is sealed: the carry-forward without a seal is not named among the registrations
        // that fail.
        QCOMPARE(lineWith(text, seals),
                 QStringLiteral("Sigilli della giornata: NON integri (n. 1, 2, 3, 4, 5 e altre) - "
                                "avvisare l'amministratore"));
        // Called through runProgram() because deskadmin() would put "report" before the command.
        QCOMPARE(runProgram(QStringLiteral(DESKADMIN_PATH), {QStringLiteral("seal")}).exitCode, 0);
        const QStringList dayArgs{QStringLiteral("--desk"), QStringLiteral("1"),
                                  QStringLiteral("--date"), QStringLiteral("2024-12-14")};
        // Sealed, but later: the closing says so, as it says which.
        QCOMPARE(lineWith(deskadmin(dayArgs).out, seals),
                 QStringLiteral("Sigilli della giornata: integri (9 sigillate dopo la "
                                "registrazione: n. 0, 1, 2, 3, 4 e altre)"));
        // Changes an amount directly in the table, past the program that seals the rows. The seal
        // of registration 3 then no longer matches its contents, and the other registrations must
        // still hold.
        aliases.exec(desk::store::FondoDat,
                     QStringLiteral("UPDATE Colonne SET ColonnaEntrata = ColonnaEntrata + 1 WHERE "
                                    "Cassa = 1 AND NumeroRegistrazione = 3"));
        // The change went through a connection of this process, closed again before deskadmin
        // reads the row.
        desk::store::Database::closeAll();
        // The two findings are independent: registration 3 is named as altered, while all 9,
        // numbers 0 to 8, are still told as sealed later.
        QCOMPARE(lineWith(deskadmin(dayArgs).out, seals),
                 QStringLiteral("Sigilli della giornata: NON integri (n. 3) - avvisare "
                                "l'amministratore (9 sigillate dopo la registrazione: n. 0, 1, "
                                "2, 3, 4 e altre)"));

        // A desk the agency does not have is refused, not shown as an empty day.
        const Outcome noDesk = deskadmin({QStringLiteral("--desk"), QStringLiteral("5"),
                                          QStringLiteral("--date"), QStringLiteral("2024-12-14")});
        // Exit code 2 stands for a request that cannot be served as asked; nothing goes to the
        // output, so a script cannot take the refusal for a report.
        QCOMPARE(noDesk.exitCode, 2);
        QVERIFY(noDesk.out.isEmpty());
        QVERIFY2(noDesk.err.contains(QStringLiteral(
                     "Cassa inesistente: 5 (le casse dell'agenzia sono 1, 2, 3, 4 e 9)")),
                 qPrintable(noDesk.err));

        // Arguments that do not name a desk, or a day in its form, are refused with the usage.
        for (const QStringList &wrong : {QStringList{"--desk", "x", "--date", "2024-12-14"},
                                         QStringList{"--desk", "1", "--date", "14/12/2024"}}) {
            // One case has a desk that is no number, the other a date written day first, although
            // the report itself prints dates that way; the option takes year-month-day.
            const Outcome refused = deskadmin(wrong);
            QCOMPARE(refused.exitCode, 2);
            QVERIFY(refused.err.contains(QStringLiteral("uso: deskadmin report")));
        }

        // Without a date, the desk's working date, as closedesk proposes it.
        const Outcome workingDay = deskadmin({QStringLiteral("--desk"), QStringLiteral("1")});
        QCOMPARE(workingDay.exitCode, 0);
        // The whole text is compared, so the report of an unchanged day must come out the same at
        // every run. Both runs here come after the alteration of registration 3 and show it alike.
        QCOMPARE(workingDay.out, deskadmin(dayArgs).out);
        // Desk 4 has another working date than desk 1, which shows that the date proposed is
        // looked up for each desk and is not one for the agency.
        const Outcome deskFour = deskadmin({QStringLiteral("--desk"), QStringLiteral("4")});
        QCOMPARE(deskFour.exitCode, 0);
        QVERIFY2(deskFour.out.contains(QStringLiteral("Cassa 4 - Giornata del 04/12/2024")),
                 qPrintable(deskFour.out));
    }

    // The day's carry-forward against the balances the desk's last closing before the day
    // recorded: the columns that differ are named with both figures, in the text and the PDF;
    // nothing is said when it takes them over. The closing covers registrations up to its last
    // (the fixture's 9 of the day before comes after a closing covering 8).
    void carryForwardAgainstTheLastClosing_data()
    {
        // Balances by column, positive or negative, written below as registration 0 of the day
        // before. The closing's balances are worked out from these and from the registrations it
        // covers.
        QTest::addColumn<Balances>("closed"); // the day before's carry-forward
        QTest::addColumn<int>("covered");
        QTest::addColumn<QStringList>("lines");
        const QString title =
            QStringLiteral("Riporto diverso dai saldi della chiusura n. 4 del 13/12/2024");
        // The closing covers up to number 8, so registration 9 of the day before does not count,
        // and the balances are just those carried into that day: 500 and -200, the same as the
        // carry-forward of the day reported.
        QTest::newRow("taken over")
            << Balances{{"AGEN", 500.0}, {"ASSI", -200.0}} << 8 << QStringList{};
        // The figures are carried, closed and carried less closed: AGEN 500 - 450 = 50. RITA has
        // no row in the day's carry-forward and counts as 0, so 0 - (-20) = 20. ASSI agrees and
        // must not be named.
        QTest::newRow("two columns differ")
            << Balances{{"AGEN", 450.0}, {"ASSI", -200.0}, {"RITA", -20.0}} << 8
            << QStringList{title, "AGEN AGENTI 500,00 450,00 50,00",
                           "RITA RITENUTE 0,00 -20,00 20,00"};
        // Covering number 9 brings its 999 into ASSI: -200 + 999 = 799 at the closing against -200
        // carried, a difference of -999. AGEN is untouched and stays out of the list.
        QTest::newRow("a registration the closing covered")
            << Balances{{"AGEN", 500.0}, {"ASSI", -200.0}} << 9
            << QStringList{title, "ASSI ASSICURAZIONI -200,00 799,00 -999,00"};
    }
    void carryForwardAgainstTheLastClosing()
    {
        QFETCH(Balances, closed);
        QFETCH(int, covered);
        QFETCH(QStringList, lines);
        TempAliases aliases;
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        const QDate before = ClosingFixture::day().addDays(-1);
        // A balance is stored as an entry or an exit, both without sign: 500 becomes entry 500 and
        // exit 0, -200 becomes entry 0 and exit 200.
        for (const auto &[column, balance] : closed)
            aliases.insert(QStringLiteral("Colonne"), {{"Cassa", 1},
                                                       {"NumeroRegistrazione", 0},
                                                       {"DataRegistrazione", before},
                                                       {"Colonna", column},
                                                       {"ColonnaEntrata", qMax(balance, 0.0)},
                                                       {"ColonnaUscita", qMax(-balance, 0.0)}});
        // An older closing, and another desk's of the same day, are not the one compared.
        for (const auto &[desk, number, day] : {std::tuple{1, 3, before.addDays(-1)},
                                                std::tuple{1, 4, before}, std::tuple{2, 7, before}})
            aliases.insert(QStringLiteral("Chiusure"), {{"Cassa", desk},
                                                        {"NumeroChiusura", number},
                                                        {"DataRegistrazione", day},
                                                        {"ARegistrazione", covered}});
        desk::store::Database::closeAll();

        // Without --desk: the workstation's, desk 1.
        const Outcome text = deskadmin({QStringLiteral("--date"), QStringLiteral("2024-12-14")});
        QCOMPARE(text.exitCode, 0);
        // The heading must be there exactly when differences are expected. For the row that
        // expects none the loop below has nothing to do, and this is the check that counts.
        QCOMPARE(text.out.contains(QStringLiteral("Riporto diverso")), !lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(!lineWith(text.out, line).isEmpty(), qPrintable(line + "\n" + text.out));
        // Three lines, the title and two columns, identify the row where ASSI agrees; in the row
        // with a covered registration ASSI is itself among the differences.
        if (lines.size() == 3) // only the columns that differ
            QVERIFY(
                lineWith(text.out, QStringLiteral("ASSI ASSICURAZIONI -200,00 -200,00")).isEmpty());

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The text has been checked in full by now, so without the tool only the checks on the PDF
        // are lost.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        const QString pdf = aliases.folder() + QStringLiteral("/riporto.pdf");
        QCOMPARE(deskadmin({QStringLiteral("--date"), QStringLiteral("2024-12-14"),
                            QStringLiteral("--pdf"), pdf})
                     .exitCode,
                 0);
        const QString pages =
            runProgram(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
        // The same expectations as for the text, lines squeezed, since pdftotext pads the columns
        // in its own way.
        QCOMPARE(pages.contains(QStringLiteral("Riporto diverso")), !lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(!lineWith(pages, line).isEmpty(), qPrintable(line + "\n" + pages));
    }

    // The registrations settled in cash for more than the agency's threshold, the Lire at the
    // rate counted, the carry-forward's cash left out: in the figures, the administrator's text
    // and the PDF.
    void largeCashOfTheDay_data()
    {
        // The engine is a column here instead of coming from addEngineRows(), because every
        // threshold is tried on each engine: four cases by two engines make eight rows.
        QTest::addColumn<TempAliases::Engine>("engine");
        QTest::addColumn<double>("threshold"); // recorded; 0: none, the default of 1.000
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("lines");
        for (const TempAliases::Engine engine :
             {TempAliases::Engine::Sqlite, TempAliases::Engine::Postgres}) {
            // Goes into the row's name, so that the same case has a different name on each engine
            // and a failure says where it happened.
            const QString on = engine == TempAliases::Engine::Sqlite
                                   ? QStringLiteral(" SQLite")
                                   : QStringLiteral(" PostgreSQL");
            // The largest cash amount of a registration is 400,00, so nothing passes 1.000 and the
            // list is not printed at all.
            QTest::newRow(qPrintable("the default threshold" + on))
                << engine << 0.0 << QList<int>() << QStringList();
            // 400 + 150,50 = 550,50. Registration 3, with 90,00 in cash, is the first one below
            // the threshold.
            QTest::newRow(qPrintable("above 100" + on))
                << engine << 100.0 << QList<int>{1, 2}
                << QStringList{"Registrazioni regolate in contanti oltre 100,00 Euro",
                               "00001 VERSAMENTO ROSSI 400,00", "00002 RESTO 150,50",
                               "Totale (2) 550,50"};
            // 50 Euro in Lire are 50,00 exactly: not more than the threshold of 50.
            QTest::newRow(qPrintable("above 50, the Lire at the threshold" + on))
                << engine << 50.0 << QList<int>{1, 2, 3}
                << QStringList{"00003 COMPENSA 90,00", "Totale (3) 640,50"};
            // One cent less lets registration 6 in: its Lire are worth 50,00, and the total grows
            // from 640,50 to 690,50.
            QTest::newRow(qPrintable("above 49,99, the Lire counted" + on))
                << engine << 49.99 << QList<int>{1, 2, 3, 6}
                << QStringList{"00006 IN LIRE 50,00", "Totale (4) 690,50"};
        }
    }
    void largeCashOfTheDay()
    {
        QFETCH(TempAliases::Engine, engine);
        QFETCH(double, threshold);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, lines);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        // Without a row the default threshold applies. The other limits in the row stay the same
        // in every case; the list is expected to follow SogliaChiusura alone.
        if (threshold != 0.0)
            aliases.insert(QStringLiteral("RegoleContante"), {{"LimiteRegistrazione", 4999.99},
                                                              {"SoloAvviso", "NO"},
                                                              {"SogliaChiusura", threshold},
                                                              {"LimiteAnnuoDanni", 750.0}});
        QList<int> listed;
        for (const DayClosing::LargeCash &r : DayClosing::read(1, ClosingFixture::day()).largeCash)
            listed << r.number;
        // The amounts are left to the printed lines below; here the numbers show which
        // registrations are chosen, and in which order.
        QCOMPARE(listed, numbers);
        desk::store::Database::closeAll();

        const Outcome text = deskadmin({QStringLiteral("--date"), QStringLiteral("2024-12-14")});
        QCOMPARE(text.exitCode, 0);
        // The line must equal the expected one, not merely contain it. In the registrations' list
        // the number is followed by the code MO10, so these lines can only be found in the list of
        // large cash.
        for (const QString &line : lines)
            QCOMPARE(lineWith(text.out, line), line);
        // A day without any has no list.
        QCOMPARE(text.out.contains(QStringLiteral("Registrazioni regolate in contanti")),
                 !numbers.isEmpty());
        // The PDF is checked in the SQLite rows; the PostgreSQL rows end here, with the figures
        // and the text already compared.
        if (engine != TempAliases::Engine::Sqlite)
            return;
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        const QString pdf = aliases.folder() + QStringLiteral("/contanti.pdf");
        QCOMPARE(deskadmin({QStringLiteral("--date"), QStringLiteral("2024-12-14"),
                            QStringLiteral("--pdf"), pdf})
                     .exitCode,
                 0);
        const QString pages =
            runProgram(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
        for (const QString &line : lines)
            QCOMPARE(lineWith(pages, line), line);
    }

    // Without --desk the report is of the desk this workstation operates.
    void reportOfTheWorkstationsDesk_data()
    {
        // What the workstation's own setting says; empty leaves the desk to the agency's.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("the agency's desk") << QString() << 0 << "Cassa 1 - Giornata del 14/12/2024";
        QTest::newRow("desk 2") << "2" << 0 << "Cassa 2 - Giornata del 14/12/2024";
        // A wrong setting is refused with exit code 2, like a wrong --desk, but the message names
        // the workstation's setting, as no desk was given on the command line.
        QTest::newRow("a desk the agency does not have")
            << "5" << 2 << "La cassa 5 indicata per questa postazione (CASSA nel file degli alias";
    }
    void reportOfTheWorkstationsDesk()
    {
        QFETCH(QString, setting);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        TempAliases aliases;
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        aliases.setWorkstationDesk(setting);
        desk::store::Database::closeAll();
        const Outcome outcome = deskadmin({QStringLiteral("--date"), QStringLiteral("2024-12-14")});
        QCOMPARE(outcome.exitCode, exitCode);
        // A report goes to the output and a refusal to the errors, so the exit code decides where
        // the sentence is looked for; on failure both are shown.
        QVERIFY2((exitCode == 0 ? outcome.out : outcome.err).contains(said),
                 qPrintable(outcome.out + outcome.err));
    }

    // The PDF holds the heading and the figures, read back as text.
    void administratorPdf()
    {
        // Looked up before anything is written: every check of this test reads the PDF through the
        // tool.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        TempAliases aliases;
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        desk::store::Database::closeAll();
        const QString pdf = aliases.folder() + QStringLiteral("/chiusura.pdf");

        const Outcome written =
            deskadmin({QStringLiteral("--desk"), QStringLiteral("1"), QStringLiteral("--date"),
                       QStringLiteral("2024-12-14"), QStringLiteral("--pdf"), pdf});
        QCOMPARE(written.exitCode, 0);
        const Outcome read =
            runProgram(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // pdftotext must succeed as well: an exit code of 0 from deskadmin alone would not show
        // that the file is a readable PDF.
        QCOMPARE(read.exitCode, 0);
        const QString &text = read.out;
        QVERIFY2(text.contains(QStringLiteral("AGENZIA DI PROVA")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Cassa 1 - Giornata del 14/12/2024")));
        // The number of pages is left open, since it depends on the layout; the long day below
        // checks it against the pages really found.
        QVERIFY(text.contains(QStringLiteral("Pagina 1 di ")));
        // The page's foot says whether the day's seals hold (the fixture writes none).
        QVERIFY2(lineWith(text, QStringLiteral("Pagina 1 di "))
                     .contains(QStringLiteral("Sigilli della giornata: NON integri")),
                 qPrintable(text));
        // 2.840,50 settled against the 2.890,50 of the columns just below: the 50,00 between them
        // are registration 4's difference.
        QCOMPARE(lineWith(text, QStringLiteral("Totale regolato")),
                 QStringLiteral("Totale regolato 2.840,50"));
        QCOMPARE(lineWith(text, QStringLiteral("Movimento netto delle colonne")),
                 QStringLiteral("Movimento netto delle colonne 2.890,50"));
        QCOMPARE(lineWith(text, QStringLiteral("AGEN AGENTI")),
                 QStringLiteral("AGEN AGENTI 500,00 1.200,00 90,00 1.610,00"));
        QCOMPARE(lineWith(text, QStringLiteral("00001 MO10")),
                 QStringLiteral("00001 MO10 VERSAMENTO AGENTE VERSAMENTO ROSSI 12 ROSSI MARIO "
                                "900,00"));
        QCOMPARE(lineWith(text, QStringLiteral("Contanti in Lire")),
                 QStringLiteral("Contanti in Lire 1 96.814 50,00"));

        // A long day runs over several pages, each with the heading and its number.
        for (int number = 9; number < 130; ++number)
            aliases.insert(QStringLiteral("Movimenti"),
                           {{"Cassa", 1},
                            {"NumeroRegistrazione", number},
                            {"DataRegistrazione", ClosingFixture::day()},
                            {"CausaleMastrino", "MO10"},
                            {"TotaleOperazione", 1.0}});
        desk::store::Database::closeAll();
        // Written to the same name as before, so the second PDF has to replace the first.
        QCOMPARE(deskadmin({QStringLiteral("--desk"), QStringLiteral("1"), QStringLiteral("--date"),
                            QStringLiteral("2024-12-14"), QStringLiteral("--pdf"), pdf})
                     .exitCode,
                 0);
        // pdftotext ends each page with a form feed, the last one too; without SkipEmptyParts an
        // empty piece would follow and be counted as a page.
        const QStringList pages =
            runProgram(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // Also guards pages[1] below.
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        // The heading, with the range of the whole day, must be repeated on every page, and each
        // page must give its own number and the true count of pages.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(QStringLiteral("AGENZIA DI PROVA")));
            QVERIFY(pages[i].contains(QStringLiteral("Registrazioni dal n. 00001 al n. 00129")));
            QVERIFY(
                pages[i].contains(QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pages.size())));
        }
        // The list of registrations is what overflows, so the second page opens it again under its
        // title with "(segue)".
        QVERIFY(pages[1].contains(QStringLiteral("Registrazioni del giorno (segue)")));
        // Nine registrations of the fixture, 0 to 8, and the 121 added, 9 to 129, make 130; at
        // 1,00 each the total goes from 2.900,50 to 3.021,50. The pages are joined because the
        // total may fall on whichever page the layout puts it.
        QCOMPARE(lineWith(pages.join(QString()), QStringLiteral("Totale (130 registrazioni)")),
                 QStringLiteral("Totale (130 registrazioni) 3.021,50"));
    }

    // A PDF that cannot be written whole is an error, not a success, and leaves nothing under
    // its name.
    void administratorPdfNotWritten_data()
    {
        QTest::addColumn<QString>("path"); // in the aliases' folder unless absolute
        QTest::addColumn<QString>("reason");
        // Fails when the file is to be created, before any of its contents can be written.
        QTest::newRow("folder missing") << QStringLiteral("nessuna/cartella/chiusura.pdf")
                                        << QStringLiteral("la cartella non esiste");
        // On Linux this device can be opened, but writing to it fails for want of space: the error
        // comes while the contents go out, later than in the case above.
        QTest::newRow("disk full")
            << QStringLiteral("/dev/full") << QStringLiteral("il disco potrebbe essere pieno");
    }
    void administratorPdfNotWritten()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        TempAliases aliases;
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        desk::store::Database::closeAll();
        // A relative path is placed in the aliases' folder, which exists, so that just the folders
        // named in the path are lacking. An absolute one is the device, and where the system has
        // none the row is skipped.
        if (QDir::isRelativePath(path))
            path = aliases.folder() + QLatin1Char('/') + path;
        else if (!QFileInfo::exists(path))
            QSKIP("il sistema non ha /dev/full");
        // False for the path in the folder that does not exist, true for the device; compared
        // again at the end to see that the attempt neither created nor removed anything.
        const bool existed = QFileInfo::exists(path);

        const Outcome refused =
            deskadmin({QStringLiteral("--desk"), QStringLiteral("1"), QStringLiteral("--date"),
                       QStringLiteral("2024-12-14"), QStringLiteral("--pdf"), path});
        // Exit code 1, apart from the 2 of wrong arguments: the request was right and the writing
        // failed.
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.out.isEmpty());
        // The message gives the path as it was passed, so the user sees which file was meant; the
        // reason and the statement that nothing was saved are checked next.
        QVERIFY2(refused.err.contains(QStringLiteral("impossibile scrivere il file %1").arg(path)),
                 qPrintable(refused.err));
        QVERIFY(refused.err.contains(reason));
        QVERIFY(refused.err.contains(QStringLiteral("la chiusura non è stata salvata")));
        // isFile() is true for regular files alone, so the check fits both rows: no part of a PDF
        // is left behind, and the device has not been replaced by a file.
        QVERIFY(!QFileInfo(path).isFile()); // /dev/full stays the device it is
        QCOMPARE(QFileInfo::exists(path), existed);
    }
};

// The test class is declared in a .cpp, so the code moc makes for its Q_OBJECT is included after
// it, at the end.
DESK_TEST_MAIN(TestDayClosing)
#include "tst_dayclosing.moc"
