// The counted closing: what the books expect in the drawer, the count by denomination in exact
// cents, the differences each way, and the recorded closings (numbered by desk, never changed,
// the same day closed again naming the one before, nothing written when recording fails), printed
// again by deskadmin as they were recorded, as text and as PDF; on SQLite and PostgreSQL.

#include "ClosingFixture.h"

#include "closedesk/ClosingReport.h"
#include "closedesk/CountTables.h"
#include "closedesk/DayClosing.h"
#include "closedesk/DrawerCount.h"
#include "closedesk/RecordedClosing.h"
#include "closedesk/ReportPages.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/EngineOutage.h"
#include "tests/support/ProgramRun.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using desk::closedesk::CountComparison;
using desk::closedesk::DayClosing;
using desk::closedesk::DrawerCount;
using desk::closedesk::RecordedClosing;
using desk::test::ClosingFixture;
using desk::test::TempAliases;

namespace {

constexpr double Rate = ClosingFixture::Rate;

// Cheques of the deposit list: Euro and Lire of each.
using Cheques = QList<std::pair<double, double>>;

using Outcome = desk::test::ProgramOutcome;
using desk::test::runProgram;

Outcome deskadmin(const QStringList &args)
{
    desk::store::Database::closeAll();
    return runProgram(QStringLiteral(DESKADMIN_PATH), QStringList{QStringLiteral("report")} + args);
}

// The text of a PDF without the line of the moment it was printed, which is the printing's own.
QString pdfText(const QString &path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QStringList lines =
        runProgram(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .out.split('\n');
    lines.removeIf(
        [](const QString &line) { return line.contains(QStringLiteral("Stampato il")); });
    return lines.join('\n');
}

QString lineWith(const QString &text, const QString &caption)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().startsWith(caption))
            return line.simplified();
    return QString();
}

// One registration of desk 1 on the fixture's day, with its drawer row and its cheques.
void addRegistration(TempAliases &aliases, int number, double owed, double cashEuro,
                     double chequesEuro = 0, double cashLire = 0, double chequesLire = 0,
                     const Cheques &cheques = {})
{
    const QVariantMap key{{"Cassa", 1},
                          {"NumeroRegistrazione", number},
                          {"DataRegistrazione", ClosingFixture::day()}};
    QVariantMap header = key;
    header.insert({{"CausaleMastrino", "MO10"}, {"TotaleOperazione", owed}});
    aliases.insert(QStringLiteral("Movimenti"), header);
    QVariantMap column = key;
    column.insert({{"Colonna", "ASSI"}, {"ColonnaEntrata", owed}, {"ColonnaUscita", 0.0}});
    aliases.insert(QStringLiteral("Colonne"), column);
    QVariantMap drawer = key;
    drawer.insert({{"ABICAB", "000000001"},
                   {"ContanteEuro", cashEuro},
                   {"AssegnoEuro", chequesEuro},
                   {"ContanteLire", cashLire},
                   {"AssegnoLire", chequesLire}});
    aliases.insert(QStringLiteral("Finanziario"), drawer);
    for (const auto &[euro, lire] : cheques) {
        QVariantMap cheque = key;
        cheque.insert({{"ABI", "0306"}, {"ImportoEuro", euro}, {"ImportoLire", lire}});
        aliases.insert(QStringLiteral("Assegni"), cheque);
    }
}

DrawerCount countOf(qint64 cashEuroCents, qint64 cashLire = 0, int cheques = 0,
                    qint64 chequesEuroCents = 0, qint64 chequesLire = 0)
{
    // The Euro as banknotes of 10 and coins of 0,01.
    DrawerCount count;
    count.pieces[5] = cashEuroCents / 1000;
    count.pieces[14] = cashEuroCents % 1000;
    count.cashLire = cashLire;
    count.chequeCount = cheques;
    count.chequesEuroCents = chequesEuroCents;
    count.chequesLire = chequesLire;
    return count;
}

int closingsRows()
{
    desk::store::Query rows(QString::fromLatin1(desk::store::FondoDat),
                            QStringLiteral("SELECT COUNT(*) AS Righe FROM Chiusure"));
    rows.open();
    const int count = rows.integer(QStringLiteral("Righe"));
    rows.close();
    return count;
}

} // namespace

class TestCountedClosing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { desk::store::Database::closeAll(); }

    // Every value of the text reads whole, in columns as wide as it needs; on the pages a value
    // wider than its column ends visibly ("…"), and an account number is never cut.
    void valuesReadWholeOrEndVisibly()
    {
        DayClosing day;
        day.agencyName = QStringLiteral("AGENZIA GENERALE DI PROVA");
        day.desk = 1;
        day.date = ClosingFixture::day();
        day.euroRate = Rate;
        const QString account = QStringLiteral("00001000123456789012");
        day.registrations = {{7, QStringLiteral("MO10"),
                              QStringLiteral("VERSAMENTO DELL'AGENTE SUL CONTO DI CASSA"),
                              QStringLiteral("SALDO PROVVIGIONI DI NOVEMBRE"), QStringLiteral("12"),
                              1234.5, QStringLiteral("ROSSI MARIO GIOVANNI BATTISTA")}};
        day.registrationsTotal = 1234.5;
        day.settlement.bankTransfers = {
            {QStringLiteral("030690100"), account,
             QStringLiteral("BANCA POPOLARE DELL'ALTO ADIGE E DEL TRENTINO"), 1, 1234.5}};
        const desk::closedesk::ClosingReport report =
            desk::closedesk::countedReport(day, countOf(123450), QString());

        const QString text = report.toText();
        const QString pdfPath = QDir::temp().filePath(QStringLiteral("valori-interi.pdf"));
        QVERIFY(desk::closedesk::ReportPages(report)
                    .writePdf(pdfPath, QStringLiteral("test"))
                    .written());
        const QString pages = pdfText(pdfPath);
        QFile::remove(pdfPath);
        const QChar ellipsis(0x2026);
        int ended = 0;
        for (const auto &table : report.tables) {
            for (const auto &row : table.rows) {
                for (const QString &value : row.cells) {
                    if (value.trimmed().isEmpty())
                        continue;
                    QVERIFY2(text.contains(value), qPrintable(value));
                    if (pages.contains(value.trimmed()))
                        continue;
                    bool endsVisibly = false;
                    for (qsizetype k = value.trimmed().size() - 1; k > 0 && !endsVisibly; --k)
                        endsVisibly = pages.contains(value.trimmed().left(k) + ellipsis);
                    QVERIFY2(endsVisibly, qPrintable(value));
                    ++ended;
                }
            }
        }
        QVERIFY(ended > 0); // the bank's long name on the pages
        QVERIFY(text.contains(QStringLiteral("Bonifico su c/c ") + account));
        QVERIFY(pages.contains(QStringLiteral("Bonifico su c/c ") + account));
        QVERIFY(text.contains(QStringLiteral("Totale contanti in Euro")));
        QVERIFY(text.contains(QStringLiteral("VERSAMENTO DELL'AGENTE SUL CONTO DI CASSA")));
    }

    // What the drawer must hold: the cash as the drawer rows hold it after the change given
    // back, never what was owed; the Lire apart with their Euro value; the cheques of the list.
    void expectedDrawer_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("cashEuro");
        QTest::addColumn<double>("chequesEuro");
        QTest::addColumn<double>("cashLire");
        QTest::addColumn<double>("chequesLire");
        QTest::addColumn<Cheques>("cheques");
        QTest::addColumn<qint64>("expectedCash");
        QTest::addColumn<qint64>("expectedLire");
        QTest::addColumn<qint64>("expectedLireInCents");
        QTest::addColumn<qint64>("expectedCheques");
        QTest::addColumn<qint64>("expectedChequesEuro");
        QTest::addColumn<qint64>("expectedChequesLire");
        QTest::newRow("cash only")
            << 120.0 << 120.0 << 0.0 << 0.0 << 0.0 << Cheques{} << qint64(12000) << qint64(0)
            << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        // 200 taken for 150,50 owed: the program posts the drawer at 150,50 after the change.
        QTest::newRow("Resto") << 150.5 << 200.0 - 49.5 << 0.0 << 0.0 << 0.0 << Cheques{}
                               << qint64(15050) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                               << qint64(0);
        QTest::newRow("Lire") << 50.0 << 0.0 << 0.0 << 50 * Rate << 0.0 << Cheques{} << qint64(0)
                              << qint64(96814) << qint64(5000) << qint64(0) << qint64(0)
                              << qint64(0);
        QTest::newRow("cheques in Euro and Lire")
            << 550.0 << 0.0 << 500.0 << 0.0 << 50 * Rate
            << Cheques{{300, 0}, {200, 0}, {0, 50 * Rate}} << qint64(0) << qint64(0) << qint64(0)
            << qint64(3) << qint64(50000) << qint64(96814);
        // Forza: 250 owed, 200 taken; the drawer holds what was taken.
        QTest::newRow("forced squaring")
            << 250.0 << 200.0 << 0.0 << 0.0 << 0.0 << Cheques{} << qint64(20000) << qint64(0)
            << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    }
    void expectedDrawer()
    {
        QFETCH(double, owed);
        QFETCH(double, cashEuro);
        QFETCH(double, chequesEuro);
        QFETCH(double, cashLire);
        QFETCH(double, chequesLire);
        QFETCH(Cheques, cheques);
        TempAliases aliases;
        aliases.addAgency();
        addRegistration(aliases, 1, owed, cashEuro, chequesEuro, cashLire, chequesLire, cheques);

        const CountComparison c =
            CountComparison::of(DayClosing::read(1, ClosingFixture::day()), DrawerCount());
        QTEST(c.cashEuro.expected, "expectedCash");
        QTEST(c.cashLire.expected, "expectedLire");
        QTEST(c.lireInCents(c.cashLire.expected), "expectedLireInCents");
        QTEST(qint64(c.cheques.expected), "expectedCheques");
        QTEST(c.chequesEuro.expected, "expectedChequesEuro");
        QTEST(c.chequesLire.expected, "expectedChequesLire");
        // Nothing counted: every expected amount is a shortage, never a silent zero.
        for (const CountComparison::Line *line : c.lines())
            QCOMPARE(line->difference(), -line->expected);
    }

    // Pieces times denominations in whole cents: the coins of 0,01, 0,02 and 0,10 that a sum in
    // floating point would miss by a hair.
    void countByDenomination_data()
    {
        QTest::addColumn<QList<qint64>>("pieces"); // 500 down to 0,01
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one of each") << QList<qint64>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                                     << qint64(88888) << QStringLiteral("888,88");
        QTest::newRow("a hundred of 0,01")
            << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100} << qint64(100)
            << QStringLiteral("1,00");
        QTest::newRow("three of 0,10, seven of 0,02")
            << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 7, 0} << qint64(44)
            << QStringLiteral("0,44");
        QTest::newRow("a drawer full")
            << QList<qint64>{20, 35, 120, 77, 13, 9, 11, 0, 33, 17, 4, 29, 6, 0, 3}
            << qint64(3330053) << QStringLiteral("33.300,53");
    }
    void countByDenomination()
    {
        QFETCH(QList<qint64>, pieces);
        QFETCH(qint64, cents);
        QFETCH(QString, shown);
        DrawerCount count;
        for (int i = 0; i < pieces.size(); ++i)
            count.pieces[size_t(i)] = pieces[i];
        QCOMPARE(count.cashEuroCents(), cents);
        QCOMPARE(desk::closedesk::formatCents(count.cashEuroCents()), shown);
        // Stored and read back whole.
        DrawerCount back;
        QVERIFY(back.readPieces(count.piecesText()));
        QCOMPARE(back.pieces, count.pieces);
    }

    // The fixture's day expects 960,50 in Euro cash (the carry-forward, the change already out),
    // 96.814 Lire, and the three cheques of the list.
    void differenceEachWay_data()
    {
        QTest::addColumn<qint64>("countedCash");
        QTest::addColumn<QString>("cashLine");
        QTest::addColumn<QString>("totalLine");
        QTest::newRow("short") << qint64(96000)
                               << QStringLiteral("Contanti in Euro 960,50 960,00 -0,50 Ammanco")
                               << QStringLiteral("Differenza complessiva in Euro -0,50 Ammanco");
        QTest::newRow("over") << qint64(96101)
                              << QStringLiteral("Contanti in Euro 960,50 961,01 0,51 Eccedenza")
                              << QStringLiteral("Differenza complessiva in Euro 0,51 Eccedenza");
        QTest::newRow("square") << qint64(96050)
                                << QStringLiteral("Contanti in Euro 960,50 960,50 0,00 In pari")
                                << QStringLiteral("Differenza complessiva in Euro 0,00 In pari");
    }
    void differenceEachWay()
    {
        QFETCH(qint64, countedCash);
        TempAliases aliases;
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        const DayClosing day = DayClosing::read(1, ClosingFixture::day());
        const QString report = desk::closedesk::countedReport(
                                   day, countOf(countedCash, 96814, 3, 50000, 96814), QString())
                                   .toText();
        const QString text = report.mid(report.indexOf(QStringLiteral("Confronto tra libri")));
        QTEST(lineWith(text, QStringLiteral("Contanti in Euro ")), "cashLine");
        QTEST(lineWith(text, QStringLiteral("Differenza complessiva")), "totalLine");
        QCOMPARE(lineWith(text, QStringLiteral("Contanti in Lire, in Euro")),
                 QStringLiteral("Contanti in Lire, in Euro 50,00 50,00 0,00 In pari"));
        QCOMPARE(lineWith(text, QStringLiteral("Assegni in distinta")),
                 QStringLiteral("Assegni in distinta (numero) 3 3 0 In pari"));
    }

    // Two closings of the same day, a registration posted between them: numbered 1 and 2, the
    // second naming the first; the first prints later as it was recorded, text and PDF alike.
    void recordingTwiceTheSameDay_data() { TempAliases::addEngineRows(); }
    void recordingTwiceTheSameDay()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        const QDate day = ClosingFixture::day();
        QCOMPARE(RecordedClosing::nextNumber(1), 1);

        const RecordedClosing first = RecordedClosing::record(1, day, countOf(96000));
        QCOMPARE(first.number, 1);
        QCOMPARE(first.follows, 0);
        QCOMPARE(first.firstRegistration, 1);
        QCOMPARE(first.lastRegistration, 8);
        QCOMPARE(first.workstation, QSysInfo::machineHostName());
        const QString firstText = first.report.toText();
        QVERIFY2(firstText.contains(QStringLiteral("Chiusura n. 1 registrata il")),
                 qPrintable(firstText));
        QVERIFY(!firstText.contains(QStringLiteral("segue")));
        const QString firstPdf = aliases.folder() + QStringLiteral("/prima.pdf");
        QVERIFY(desk::closedesk::ReportPages(first.report)
                    .writePdf(firstPdf, QStringLiteral("test"))
                    .written());

        addRegistration(aliases, 9, 10, 10);
        const RecordedClosing second = RecordedClosing::record(1, day, countOf(97050));
        QCOMPARE(second.number, 2);
        QCOMPARE(second.follows, 1);
        QCOMPARE(second.lastRegistration, 9);
        QVERIFY(second.report.toText().contains(
            QStringLiteral("segue la chiusura n. 1 dello stesso giorno")));
        QCOMPARE(second.comparison.cashEuro.expected, qint64(97050));
        // Another desk numbers its own closings.
        QCOMPARE(RecordedClosing::record(2, day, DrawerCount()).number, 1);

        // Read back, the first is as it was: its figures and its pages, not the books of now.
        const std::optional<RecordedClosing> read = RecordedClosing::read(1, 1);
        QVERIFY(read);
        QCOMPARE(read->comparison.cashEuro.expected, qint64(96050));
        QCOMPARE(read->comparison.cashEuro.counted, qint64(96000));
        QCOMPARE(read->count.pieces, first.count.pieces);
        QCOMPARE(read->recordedAt, first.recordedAt);
        QCOMPARE(read->report.toText(), firstText);
        QCOMPARE(RecordedClosing::list(1, day).size(), 2);

        const Outcome text = deskadmin({QStringLiteral("--desk"), QStringLiteral("1"),
                                        QStringLiteral("--date"), QStringLiteral("2024-12-14"),
                                        QStringLiteral("--counted"), QStringLiteral("1")});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.out, firstText);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (!pdftotext.isEmpty()) {
            const QString again = aliases.folder() + QStringLiteral("/ristampa.pdf");
            QCOMPARE(deskadmin({QStringLiteral("--desk"), QStringLiteral("1"),
                                QStringLiteral("--counted"), QStringLiteral("1"),
                                QStringLiteral("--pdf"), again})
                         .exitCode,
                     0);
            const QString printed = pdfText(again);
            QVERIFY2(printed.contains(QStringLiteral("Chiusura n. 1 registrata")),
                     qPrintable(printed));
            QCOMPARE(printed, pdfText(firstPdf));
        }

        const Outcome list =
            deskadmin({QStringLiteral("--desk"), QStringLiteral("1"), QStringLiteral("--list")});
        QCOMPARE(list.exitCode, 0);
        const QStringList rows = list.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 3); // the captions and two closings
        QVERIFY2(rows[1].simplified().startsWith(QStringLiteral("1 14/12/2024")),
                 qPrintable(rows[1]));
        QVERIFY(rows[1].contains(QStringLiteral("00001-00008")));
        // Only the cash was counted: the cheques and the Lire of the list are short.
        QVERIFY2(rows[1].simplified().endsWith(QStringLiteral("-600,50 Ammanco")),
                 qPrintable(list.out));
        QVERIFY(rows[2].simplified().endsWith(QStringLiteral("-600,00 Ammanco 1")));

        // A closing the desk does not have is said so.
        const Outcome missing = deskadmin({QStringLiteral("--desk"), QStringLiteral("1"),
                                           QStringLiteral("--counted"), QStringLiteral("7")});
        QCOMPARE(missing.exitCode, 3);
        QVERIFY2(
            missing.err.contains(QStringLiteral("nessuna chiusura n. 7 registrata per la cassa 1")),
            qPrintable(missing.err));
        const Outcome otherDay = deskadmin({QStringLiteral("--desk"), QStringLiteral("1"),
                                            QStringLiteral("--date"), QStringLiteral("2024-12-13"),
                                            QStringLiteral("--counted"), QStringLiteral("1")});
        QCOMPARE(otherDay.exitCode, 3);
    }

    // The connection goes as the closing's commit answers (PostgreSQL). With the server up the
    // closing is found in the books under its number and told as recorded; with the server gone
    // it is told as not known, and recording the same count again once the server is back finds
    // it rather than recording a second closing.
    void commitLostInFlight_data()
    {
        QTest::addColumn<bool>("serverGone");
        QTest::newRow("answer lost, server up") << false;
        QTest::newRow("server gone until the retry") << true;
    }
    void commitLostInFlight()
    {
        QFETCH(bool, serverGone);
        DESK_SKIP_WITHOUT_SERVER(TempAliases::Engine::Postgres);
        TempAliases aliases(TempAliases::Engine::Postgres);
        desk::test::EngineOutage outage(aliases);
        DESK_SKIP_WITHOUT_OUTAGE(outage);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        const QDate day = ClosingFixture::day();

        outage.dropAfterNextCommit(serverGone);
        RecordedClosing closing;
        QString told;
        try {
            closing = RecordedClosing::record(1, day, countOf(96050));
        } catch (const desk::store::StoreError &error) {
            QCOMPARE(error.kind(), desk::store::StoreError::Kind::CommitUnknown);
            told = error.message();
        }
        if (serverGone) {
            QVERIFY2(told.startsWith(QStringLiteral(
                         "Collegamento con l'archivio FondoDat perso mentre la registrazione "
                         "veniva scritta: non è stato possibile sapere se è stata scritta.")),
                     qPrintable(told));
            outage.end();
            closing = RecordedClosing::record(1, day, countOf(96050));
        } else {
            QCOMPARE(told, QString());
        }
        QCOMPARE(closing.number, 1);
        QCOMPARE(closingsRows(), 1);
        QCOMPARE(RecordedClosing::nextNumber(1), 2);
        QVERIFY(RecordedClosing::read(1, 1).has_value());

        // A count of its own afterwards is a closing of its own.
        const RecordedClosing next = RecordedClosing::record(1, day, countOf(96050));
        QCOMPARE(next.number, 2);
        QCOMPARE(next.follows, 1);
    }

    // The table refusing the row: the error reaches the caller, no row is there, the next number
    // is the one it was, and once the table takes rows again the closing gets that number.
    void failureWhileRecordingLeavesNothing_data() { TempAliases::addEngineRows(); }
    void failureWhileRecordingLeavesNothing()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases aliases(engine);
        aliases.addAgency();
        ClosingFixture::addDay(aliases);
        const QDate day = ClosingFixture::day();
        const QString fondoDat = QString::fromLatin1(desk::store::FondoDat);
        RecordedClosing::record(1, day, countOf(96050));

        if (engine == TempAliases::Engine::Postgres) {
            aliases.exec(fondoDat, QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger AS "
                                                  "$$ BEGIN RAISE EXCEPTION 'chiusure bloccate'; "
                                                  "END $$ LANGUAGE plpgsql"));
            aliases.exec(fondoDat, QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON "
                                                  "Chiusure FOR EACH ROW EXECUTE FUNCTION "
                                                  "rifiuta()"));
        } else {
            aliases.exec(fondoDat, QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON "
                                                  "Chiusure BEGIN SELECT RAISE(ABORT, 'chiusure "
                                                  "bloccate'); END"));
        }
        QString message;
        try {
            RecordedClosing::record(1, day, countOf(96050));
        } catch (const desk::store::StoreError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QStringLiteral("chiusure bloccate")), qPrintable(message));
        QCOMPARE(closingsRows(), 1);
        QCOMPARE(RecordedClosing::nextNumber(1), 2);

        aliases.exec(fondoDat,
                     QStringLiteral("DROP TRIGGER rifiuta") +
                         (engine == TempAliases::Engine::Postgres ? QStringLiteral(" ON Chiusure")
                                                                  : QString()));
        const RecordedClosing after = RecordedClosing::record(1, day, countOf(96050));
        QCOMPARE(after.number, 2);
        QCOMPARE(after.follows, 1);
        QCOMPARE(closingsRows(), 2);
    }
};

DESK_TEST_MAIN(TestCountedClosing)
#include "tst_countedclosing.moc"
