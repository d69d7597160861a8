// The reversal of a posted registration, without a window: registrations of every program
// reversed on each engine and checked in the books and in the closing of the day; every refusal
// leaves the books as they were; two workstations reversing the same registration at once, one
// wins.

#include "closedesk/DayClosing.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationCheck.h"
#include "posting/RegistrationPosting.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "tests/support/EngineOutage.h"
#include "tests/support/Registrations.h"
#include "tests/support/SharedTables.h"
#include "tests/support/TempAliases.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace desk::posting;
using desk::closedesk::DayClosing;
using desk::store::Database;
using desk::store::FondoDat;
using desk::store::Query;
using desk::test::EngineOutage;
using desk::test::TempAliases;
using namespace desk::test::registrations;

// The data table of reversesEveryKind carries whole Registration values, which QTest stores and
// fetches through Qt's metatype system. The macro specialises a Qt template, so it stands at
// global scope, before the unnamed namespace.
Q_DECLARE_METATYPE(desk::posting::Registration)

namespace {

using Engine = TempAliases::Engine;

// A registration that stays: its cheque is the only one the bank gets.
Registration kept()
{
    Registration r = header(QStringLiteral("VS01"), 30.0);
    r.columnRows = {column(QStringLiteral("AGEN"), 30.0, 0.0)};
    // The drawer's figure and the cheque listed below it carry the same 30.0, which covers the
    // total, so this registration leaves no difference to square.
    r.settlement.drawer.chequesEuro = 30.0;
    r.settlement.cheques = {
        cheque(QStringLiteral("01005"), QStringLiteral("000000000777"), 0.0, 30.0)};
    return r;
}

// Fresh books for one test row, with the registration counter at 41: the first ordinary
// registration posted gets 42, the next 43, and the numbers expected throughout the tests follow
// from that. The caller holds the returned object for as long as it uses the books.
std::unique_ptr<TempAliases> books(Engine engine, const QString &flagCoge = "NO")
{
    auto aliases = std::make_unique<TempAliases>(engine);
    aliases->addAgency(1, 41, flagCoge);
    return aliases;
}

QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

int count(const QString &table)
{
    Query q(FondoDat, QStringLiteral("Select Count(*) as Quanti from %1").arg(table));
    q.open();
    return q.integer(QStringLiteral("Quanti"));
}

// The desk number is part of the column name, as each desk counts its own registrations. The value
// is the last number given: after 42, 43 and 44 have been posted it reads 44.
int counter(int desk = 1)
{
    Query q(FondoDat,
            QStringLiteral("Select NumRegCassa%1 as Contatore from IntestazioneAgenzia").arg(desk));
    q.open();
    return q.integer(QStringLiteral("Contatore"));
}

// Each premium bill's premium and late fee summed over the day's rows, by policy and bill.
QStringList billSums()
{
    // A bill collected and then reversed has rows with opposite amounts, such as 100 and -100, and
    // gives a line ending in "|0|0". The caller tests for that ending, so the two sums have to
    // stay last in the format.
    Query q(FondoDat,
            QStringLiteral("Select Polizza, Quietanza, Sum(Premio) as Premi, Sum(Mora) as More "
                           "from Titoli group by Polizza, Quietanza order by Polizza, Quietanza"));
    QStringList sums;
    for (q.open(); q.onRow(); q.next())
        sums << QStringLiteral("%1|%2|%3|%4")
                    .arg(q.text(QStringLiteral("Polizza")), q.text(QStringLiteral("Quietanza")))
                    .arg(q.number(QStringLiteral("Premi")))
                    .arg(q.number(QStringLiteral("More")));
    q.close();
    return sums;
}

BooksRegistration read(int number, int desk = 1, const QDate &date = WorkingDay)
{
    const std::optional<BooksRegistration> found = readBooksRegistration(desk, number, date);
    if (!found)
        throw std::runtime_error("registration not in the books");
    return *found;
}

// The ledger entry the accounting link writes for a movement of the agents' column, every field
// filled as the accounting screen fills them (the document dated the registration's day), sealed
// as the link seals it.
void addLedgerEntry(TempAliases &aliases, int number, double entry, double exit, int line)
{
    aliases.insert(QStringLiteral("Coge"), {{"Cassa", 1},
                                            {"NumeroRegistrazione", number},
                                            {"DataRegistrazione", WorkingDay},
                                            {"Riga", line},
                                            {"Conto", "20010012"},
                                            {"NumeroDocumento", "F-118"},
                                            {"DataDocumento", WorkingDay},
                                            {"Riferimento", "RIF-7"},
                                            {"Anno", "2024"},
                                            {"Causale", "VAG"},
                                            {"DescrizioneCausale", "VERSAMENTO AGENTE"},
                                            {"DescrizioneAggiuntiva", "DICEMBRE"},
                                            {"DaAvConto", "A"},
                                            {"DaAvContropartita", "D"},
                                            {"ImportoEntrata", entry},
                                            {"ImportoUscita", exit},
                                            {"Contropartita", "10010001"},
                                            {"Abbuono", "s"},
                                            {"Varie", 2.5},
                                            {"Flag", 0}});
    desk::posting::sealLedgerEntry({1, number, WorkingDay});
}

// What the closing of the day says, every figure that must not move when a registration and its
// reversal are added: one line per figure.
QStringList closingFigures(const DayClosing &day)
{
    // Figures become named lines of text so that two closings compare as lists and a mismatch
    // shows which figure moved. Numbers are written with six significant digits: 30.00000001 reads
    // as 30, but a tiny remainder where zero is expected would still show, as 1e-14 for instance.
    QStringList figures;
    const auto add = [&](const char *name, double value) {
        figures << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(value);
    };
    add("registrations", day.registrationsTotal);
    add("owed", day.owed);
    add("difference", day.difference);
    add("compensations", day.compensations);
    const DayClosing::Settlement &s = day.settlement;
    add("cash euro", s.cashEuro);
    add("cash lire", s.cashLire);
    add("cheques euro", s.chequesEuro);
    add("cheques lire", s.chequesLire);
    add("postal", s.postal);
    add("settled", s.total);
    for (const DayClosing::Transfer &t : s.bankTransfers)
        add(qPrintable("transfer " + t.account), t.amount);
    for (const DayClosing::Column &c : day.columns)
        add(qPrintable("column " + c.code), c.balance);
    add("columns", day.columnsTotal.balance);
    add("cheques listed", day.chequeCount);
    add("cheques listed euro", day.chequesListedEuro);
    add("cheques listed lire", day.chequesListedLire);
    add("cheques not listed", day.chequesNotListed);
    // Each listed cheque has its own line, in the order of the closing, so a cheque that is
    // wrongly added, dropped or moved changes the comparison even if the totals agree.
    for (const DayClosing::Bank &bank : day.banks)
        for (const DayClosing::Cheque &c : bank.cheques)
            figures << QStringLiteral("cheque %1 %2 %3").arg(c.abi, c.number).arg(c.euro);
    // A transfer or a column whose amounts cancel shows as zero: leave it out.
    figures.removeIf([](const QString &line) {
        // The space before the zero matters: "column RITA 0" is dropped while "column AGEN 30"
        // stays. The space after "column" likewise keeps the overall "columns" figure in the list
        // even when it is zero.
        return (line.startsWith(QLatin1String("transfer ")) ||
                line.startsWith(QLatin1String("column "))) &&
               line.endsWith(QLatin1String(" 0"));
    });
    return figures;
}

QString refusal(const BooksRegistration &original, int operatingDesk = 1)
{
    try {
        postReversal(reversalOf(original, operatingDesk));
    } catch (const RegistrationRefused &error) {
        return error.message();
    }
    return QStringLiteral("(stornata)");
}

// Each table's rows, the counters and the Stornato flags: what a refused reversal must not move.
QStringList booksState()
{
    QStringList state;
    // Row counts catch a row inserted or deleted, the counters below catch a number used up, and
    // the count of reversed movements catches an original that was marked without anything being
    // added.
    for (const char *table : {"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni", "Coge"})
        state << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(count(QLatin1String(table)));
    // Both desks are read because one refusal concerns a registration of desk 2 that is reversed
    // from desk 1; neither counter may advance.
    state << QStringLiteral("counters %1 %2").arg(counter(1)).arg(counter(2));
    Query q(FondoDat, QStringLiteral("Select Count(*) as Quanti from Movimenti where Stornato = "
                                     ":Si"));
    // The flag is bound as a boolean and not written into the SQL, so the same statement serves
    // SQLite and PostgreSQL, which do not store booleans alike.
    q.bind(QStringLiteral("Si"), true);
    q.open();
    state << QStringLiteral("reversed %1").arg(q.integer(QStringLiteral("Quanti")));
    q.close();
    return state;
}

} // namespace

class ReversalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The figures compared as text are not affected, since a plain %1
    // formats numbers in the C locale whatever the default is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each kind of registration reversed: the reversal mirrors it row by row, the bills it
    // collected sum to nothing, and the day's closing reads as if neither had been posted
    // beside the registrations that stay.
    void reversesEveryKind_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<bool>("ledgerLink");

        const PolicyPayment rossi{QStringLiteral("00001234"),
                                  QStringLiteral("ROSSI MARIO"),
                                  {bill(QStringLiteral("00001234"), QStringLiteral("0000000001"),
                                        100.0, QStringLiteral("I")),
                                   bill(QStringLiteral("00001234"), QStringLiteral("0000000002"),
                                        40.0, QStringLiteral("P"), QStringLiteral("ASSI")),
                                   bill(QStringLiteral("00001234"), QStringLiteral("0000000003"),
                                        25.0, QStringLiteral("A"))}};
        const PolicyPayment bianchi{QStringLiteral("00005678"),
                                    QStringLiteral("BIANCHI ANNA"),
                                    {bill(QStringLiteral("00005678"), QStringLiteral("0000000009"),
                                          60.0, QStringLiteral("I"))}};
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = QLatin1Char(' ') + engineName(engine);
            Registration cash = header(QStringLiteral("VS01"), 70.0);
            cash.columnRows = {column(QStringLiteral("AGEN"), 70.0, 0.0)};
            cash.settlement.drawer.cashEuro = 70.0;
            QTest::newRow(qPrintable("cash" + on)) << engine << cash << false;
            QTest::newRow(qPrintable("cash, accounting link" + on)) << engine << cash << true;

            Registration cheques = header(QStringLiteral("VS01"), 150.0);
            cheques.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0)};
            cheques.settlement.drawer = {0.0, 0.0, 193627.0, 50.0};
            cheques.settlement.cheques = {
                cheque(QStringLiteral("03069"), QStringLiteral("000000123456"), 193627.0, 0.0),
                cheque(QStringLiteral("01005"), QStringLiteral("000000123457"), 0.0, 50.0)};
            QTest::newRow(qPrintable("cheques in Lire and Euro" + on))
                << engine << cheques << false;

            Registration transfers = header(QStringLiteral("VS01"), 120.0);
            transfers.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0),
                                    column(QStringLiteral("RITA"), 0.0, 30.0)};
            transfers.settlement.drawer.cashEuro = 20.0;
            transfers.settlement.transfers = {
                {QStringLiteral("030690100"), QStringLiteral("000000012345"), QDate(2024, 12, 12),
                 QDate(2024, 12, 13), 60.0},
                {QStringLiteral("030690100"), QStringLiteral("000000067890"), QDate(2024, 12, 12),
                 QDate(2024, 12, 13), 40.0}};
            QTest::newRow(qPrintable("bank transfers" + on)) << engine << transfers << false;

            Registration compensated = header(QStringLiteral("VS01"), 100.0);
            compensated.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
            compensated.settlement.drawer.cashLire = 174264.3; // 90 Euro
            compensated.squaring = SquaringChoice::Compensa;
            compensated.compensationDescription = QStringLiteral("VERSAMENTO (Acc/Add)");
            QTest::newRow(qPrintable("compensation, accounting link" + on))
                << engine << compensated << true;

            Registration forced = compensated;
            forced.squaring = SquaringChoice::Forza;
            QTest::newRow(qPrintable("difference left open" + on)) << engine << forced << false;

            Registration bills = collection({rossi, bianchi}, 200.0);
            bills.settlement.drawer.cashEuro = 150.0;
            bills.squaring = SquaringChoice::Compensa;
            bills.compensationDescription = QStringLiteral("ROSSI MARIO (Acc/Add)");
            QTest::newRow(qPrintable("premium bills I, P and A" + on)) << engine << bills << false;
            QTest::newRow(qPrintable("premium bills, accounting link" + on))
                << engine << bills << true;

            Registration postal = collection({bianchi}, 60.0);
            postal.reason = QStringLiteral("MO32");
            postal.settlement.transfers = {
                postalTransfer(QStringLiteral("000011112222"), 60.0, WorkingDay)};
            QTest::newRow(qPrintable("postal transfer" + on)) << engine << postal << false;
        }
    }
    void reversesEveryKind()
    {
        QFETCH(Engine, engine);
        QFETCH(Registration, registration);
        QFETCH(bool, ledgerLink);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine, ledgerLink ? "SI" : "NO");
        QCOMPARE(postRegistration(kept()).number, 42);
        const QStringList keptClosing = closingFigures(DayClosing::read(1, WorkingDay));

        QCOMPARE(postRegistration(registration).number, 43);
        if (ledgerLink) {
            int line = 0;
            for (const AgentMovement &m : agentMovementsOf(registration))
                addLedgerEntry(*aliases, 43, m.entry, m.exit, ++line);
        }
        const BooksRegistration original = read(43);
        QCOMPARE(original.ledger.isEmpty(), !ledgerLink);
        const Reversal reversal = reversalOf(original, 1);
        const PostedRegistration posted = postReversal(reversal);
        QCOMPARE(posted.number, 44);
        QCOMPARE(posted.date, WorkingDay);
        QCOMPARE(counter(), 44);

        // The original is marked, the reversal names it, and each finds the other.
        const BooksRegistration marked = read(43);
        QVERIFY(marked.reversed);
        QVERIFY(!marked.reversing);
        const BooksRegistration storno = read(44);
        QVERIFY(storno.reversing);
        QVERIFY(!storno.reversed);
        QCOMPARE(storno.description, QStringLiteral("STORNO N.00043 DEL 14/12/2024"));
        QCOMPARE(reversingNumber(marked), 44);
        QCOMPARE(reversedNumber(storno), 43);
        // Both sealed, and the mark on the original leaves its seal holding.
        const QList<SealFault> sealFaults = verifySeals(1).faults;
        QVERIFY2(sealFaults.isEmpty(), qPrintable(sealFaults.value(0).what));
        QCOMPARE(storno.reason, original.reason);
        QCOMPARE(storno.agent, original.agent);
        QCOMPARE(storno.zone, original.zone);
        QCOMPARE(storno.total, -original.total);

        // Row by row: mirrored columns, opposite money and cheques, bills and ledger entries.
        QCOMPARE(storno.columnRows.size(), original.columnRows.size());
        for (qsizetype i = 0; i < original.columnRows.size(); ++i) {
            ColumnRow mirrored = original.columnRows.at(i);
            std::swap(mirrored.entry, mirrored.exit);
            QCOMPARE(storno.columnRows.at(i), mirrored);
        }
        QCOMPARE(storno.money.size(), original.money.size());
        for (qsizetype i = 0; i < original.money.size(); ++i) {
            const MoneyRow &was = original.money.at(i);
            const MoneyRow &back = storno.money.at(i);
            QCOMPARE(back.abiCab, was.abiCab);
            QCOMPARE(back.account, was.account);
            QCOMPARE(back.cashEuro + was.cashEuro, 0.0);
            QCOMPARE(back.cashLire + was.cashLire, 0.0);
            QCOMPARE(back.chequesEuro + was.chequesEuro, 0.0);
            QCOMPARE(back.chequesLire + was.chequesLire, 0.0);
        }
        QCOMPARE(storno.cheques.size(), original.cheques.size());
        for (qsizetype i = 0; i < original.cheques.size(); ++i) {
            Cheque given = storno.cheques.at(i);
            QCOMPARE(given.amountEuro + original.cheques.at(i).amountEuro, 0.0);
            QCOMPARE(given.amountLire + original.cheques.at(i).amountLire, 0.0);
            given.amountEuro = original.cheques.at(i).amountEuro;
            given.amountLire = original.cheques.at(i).amountLire;
            QCOMPARE(given, original.cheques.at(i));
        }
        QCOMPARE(storno.bills.size(), original.bills.size());
        for (const QString &sum : billSums())
            QVERIFY2(sum.endsWith(QLatin1String("|0|0")), qPrintable(sum));
        QCOMPARE(storno.ledger.size(), original.ledger.size());
        for (qsizetype i = 0; i < original.ledger.size(); ++i) {
            const QVariantMap &was = original.ledger.at(i).fields;
            const QVariantMap &back = storno.ledger.at(i).fields;
            QCOMPARE(back.value("ImportoEntrata").toDouble(),
                     was.value("ImportoUscita").toDouble());
            QCOMPARE(back.value("ImportoUscita").toDouble(),
                     was.value("ImportoEntrata").toDouble());
            // Every other field as it was, read back typed.
            for (const QString &field : ledgerEntryFields()) {
                if (!field.startsWith(QLatin1String("Importo")))
                    QCOMPARE(back.value(field), was.value(field));
            }
            QCOMPARE(back.value("DataDocumento"), QVariant(WorkingDay));
        }

        // The closing shows both and squares: every figure as with the registration that stays
        // alone, the returned cheques out of the deposit list.
        const DayClosing day = DayClosing::read(1, WorkingDay);
        QCOMPARE(day.registrations.size(), 3);
        QCOMPARE(closingFigures(day), keptClosing);
    }

    // A reversal names the registration it cancels in its description, whole within the field;
    // those posted before the full date was written name it too.
    void namesTheOriginal_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("named");
        QTest::newRow("posted now") << reversalDescription(45, QDate(2027, 1, 1)) << 45;
        QTest::newRow("posted earlier") << "STORNO REG. N. 00045 DEL 01/01" << 45;
        QTest::newRow("any other text") << "STORNO DI CORTESIA" << 0;
    }
    void namesTheOriginal()
    {
        QFETCH(QString, description);
        QFETCH(int, named);
        QCOMPARE(reversalDescription(45, QDate(2027, 1, 1)),
                 QStringLiteral("STORNO N.00045 DEL 01/01/2027"));
        QVERIFY(reversalDescription(99999, QDate(2027, 12, 31)).size() <= 30);
        BooksRegistration reversal;
        reversal.reversing = true;
        reversal.description = description;
        QCOMPARE(reversedNumber(reversal), named);
    }

    // The connection goes as the reversal's commit answers (PostgreSQL): the books, reached
    // again, hold it under its seal, so it is told as written; a second try is refused, the
    // original being reversed already.
    void commitLostInFlight()
    {
        DESK_SKIP_WITHOUT_SERVER(Engine::Postgres);
        const auto aliases = books(Engine::Postgres, "SI");
        EngineOutage outage(*aliases);
        DESK_SKIP_WITHOUT_OUTAGE(outage);
        Registration cash = header(QStringLiteral("VS01"), 70.0);
        cash.columnRows = {column(QStringLiteral("AGEN"), 70.0, 0.0)};
        cash.settlement.drawer.cashEuro = 70.0;
        QCOMPARE(postRegistration(cash).number, 42);
        addLedgerEntry(*aliases, 42, 70.0, 0.0, 1);
        const BooksRegistration original = read(42);

        outage.dropAfterNextCommit();
        QCOMPARE(postReversal(reversalOf(original, 1)).number, 43);
        QVERIFY(read(42).reversed);
        QVERIFY(read(43).reversing);
        QCOMPARE(read(43).ledger.size(), 1);
        QCOMPARE(counter(), 43);
        QCOMPARE(refusal(original),
                 QStringLiteral("Lo storno non è stato registrato: la registrazione n. 00042 è "
                                "stata cambiata da un'altra postazione dopo che è stata letta; "
                                "rileggerla e decidere di nuovo."));
        QCOMPARE(count(QStringLiteral("Movimenti")), 2);
    }

    // Every refusal names its reason and writes nothing.
    // A registration paid by card is reversed as a refund onto each card: same circuit,
    // terminal and last digits, the opposite amount, the refund's own slip, each terminal's row
    // opposite; without the refund's slip nothing is written.
    void refundsEachCard_data() { TempAliases::addEngineRows(); }
    void refundsEachCard()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        aliases->addCardTerminals();
        Registration paid = cashEntry(90.0);
        paid.settlement.drawer.cashEuro = 10.0;
        paid.settlement.cards = {card("VISA", "30041527", 30.0, "0042"),
                                 card("MASTERCARD", "30041527", 50.0, "5100")};
        paid.settlement.cardsEuro = 80.0;
        postRegistration(paid);
        const BooksRegistration original = *readBooksRegistration(1, 42, WorkingDay);
        Reversal reversal = reversalOf(original, 1);
        QCOMPARE(reversal.registration.settlement.cardsEuro, -80.0);
        QString refused;
        try {
            postReversal(reversal);
        } catch (const RegistrationRefused &e) {
            refused = e.message();
        }
        QVERIFY2(refused.contains("non ha circuito, terminale, numero di operazione e codice di "
                                  "autorizzazione"),
                 qPrintable(refused));
        QVERIFY(!readBooksRegistration(1, 43, WorkingDay));

        for (qsizetype i = 0; i < reversal.registration.settlement.cards.size(); ++i) {
            reversal.registration.settlement.cards[i].operation = QString("R%1").arg(i);
            reversal.registration.settlement.cards[i].approval = QString("RA%1").arg(i);
        }
        QCOMPARE(postReversal(reversal).number, 43);
        const BooksRegistration storno = *readBooksRegistration(1, 43, WorkingDay);
        QCOMPARE(storno.cards,
                 (QList<CardPayment>{{"VISA", "30041527", "R0", "RA0", "0042", -30.0},
                                     {"MASTERCARD", "30041527", "R1", "RA1", "5100", -50.0}}));
        QCOMPARE(storno.money.size(), 2);
        QCOMPARE(storno.money.at(0).cashEuro, -10.0);
        QCOMPARE(storno.money.at(1).reason, CardSettlementReason);
        QCOMPARE(storno.money.at(1).cashEuro, -80.0);
        QVERIFY(verifySeals(1).faults.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = QLatin1Char(' ') + engineName(engine);
            const auto row = [&](const char *situation, const char *message) {
                QTest::newRow(qPrintable(QLatin1String(situation) + on))
                    << engine << QString::fromLatin1(situation) << QString::fromUtf8(message);
            };
            row("already reversed", "la registrazione n. 00042 è già stata stornata");
            row("a reversal", "la registrazione n. 00043 è a sua volta uno storno e non si storna");
            row("carry-forward", "il riporto del giorno (registrazione n. 00000) non si storna");
            row("another desk", "la registrazione n. 00042 è della cassa 2: qui si stornano solo "
                                "le registrazioni della cassa 1");
            row("another day", "la registrazione n. 00042 è del 13/12/2024, non della data di "
                               "lavoro della cassa (14/12/2024): le correzioni dei giorni passati "
                               "spettano alla contabilità");
            row("reversed elsewhere since read",
                "la registrazione n. 00042 è stata cambiata da un'altra postazione dopo che è "
                "stata letta; rileggerla e decidere di nuovo");
            row("reversal mark cleared by hand",
                "la registrazione n. 00042 è già stata stornata dalla n. 00043, anche se non ne "
                "porta più il segno; non si storna una seconda volta");
            row("ledger entry added since read",
                "la registrazione n. 00042 è stata cambiata da un'altra postazione dopo che è "
                "stata letta; rileggerla e decidere di nuovo");
        }
    }
    void refusals()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, situation);
        QFETCH(QString, message);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        Registration cash = header(QStringLiteral("VS01"), 70.0);
        cash.columnRows = {column(QStringLiteral("AGEN"), 70.0, 0.0)};
        cash.settlement.drawer.cashEuro = 70.0;
        cash.settlement.cheques = {};

        BooksRegistration chosen;
        if (situation == QLatin1String("carry-forward")) {
            Registration carried = cash;
            carried.carryForward = true;
            postRegistration(carried);
            chosen = read(0);
        } else if (situation == QLatin1String("another desk")) {
            Registration elsewhere = cash;
            elsewhere.desk = 2;
            postRegistration(elsewhere);
            chosen = read(42, 2);
        } else if (situation == QLatin1String("another day")) {
            Registration yesterday = cash;
            yesterday.date = WorkingDay.addDays(-1);
            const desk::test::WorkingDayAs dayBefore(1, yesterday.date);
            postRegistration(yesterday);
            chosen = read(42, 1, yesterday.date);
        } else {
            postRegistration(cash);
            chosen = read(42);
            if (situation == QLatin1String("already reversed")) {
                postReversal(reversalOf(chosen, 1));
                chosen = read(42);
            } else if (situation == QLatin1String("a reversal")) {
                postReversal(reversalOf(chosen, 1));
                chosen = read(43);
            } else if (situation == QLatin1String("reversed elsewhere since read")) {
                postReversal(reversalOf(read(42), 1));
            } else if (situation == QLatin1String("reversal mark cleared by hand")) {
                postReversal(reversalOf(chosen, 1));
                Database::of(FondoDat).exec(
                    QStringLiteral("UPDATE Movimenti SET Stornato = (1 = 0) WHERE Cassa = 1 AND "
                                   "NumeroRegistrazione = 42"));
                chosen = read(42);
                QVERIFY(!chosen.reversed);
            } else {
                addLedgerEntry(*aliases, 42, 70.0, 0.0, 1);
            }
        }
        const QStringList before = booksState();
        // A refusal found in the registration as read comes before the reversal is built; one
        // found under the lock after.
        QCOMPARE(refusal(chosen),
                 QStringLiteral("Lo storno non è stato registrato: %1.").arg(message));
        QCOMPARE(booksState(), before);
    }
};

namespace {

// A workstation reversing registration 42 of the books its alias file names: it reads the
// registration, says it is ready and waits for the start before posting. Exit 0: posted; 3:
// refused.
int reverseAsWorkstation(const QString &ready, const QString &start)
{
    const BooksRegistration original = read(42);
    QFile(ready).open(QIODevice::WriteOnly);
    while (!QFile::exists(start))
        QThread::msleep(5);
    try {
        postReversal(reversalOf(original, 1));
    } catch (const RegistrationRefused &error) {
        qInfo("%s", qPrintable(error.message()));
        return 3;
    }
    return 0;
}

} // namespace

class ReversalRaceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two workstations reverse the same registration at the same moment: one posts, the other
    // is refused, and the books hold one reversal.
    void oneOfTwoReversalsWins_data() { TempAliases::addEngineRows(); }
    void oneOfTwoReversalsWins()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        Registration cash = header(QStringLiteral("VS01"), 70.0);
        cash.columnRows = {column(QStringLiteral("AGEN"), 70.0, 0.0)};
        cash.settlement.drawer.cashEuro = 70.0;
        QCOMPARE(postRegistration(cash).number, 42);
        Database::closeAll(); // the books free for the workstations

        QTemporaryDir handshake;
        const QString start = handshake.filePath(QStringLiteral("via"));
        std::vector<std::unique_ptr<QTemporaryDir>> folders;
        std::vector<std::unique_ptr<QProcess>> workstations;
        QStringList ready;
        for (int w = 0; w < 2; ++w) {
            folders.push_back(std::make_unique<QTemporaryDir>());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DESK_ALIASES", aliases->workstationAliases(folders.back()->path(), 30000));
            ready << handshake.filePath(QStringLiteral("pronta%1").arg(w));
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--reverse"), ready.last(), start});
            workstations.push_back(std::move(process));
        }
        for (const QString &file : std::as_const(ready))
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 60000);
        QFile(start).open(QIODevice::WriteOnly);
        QList<int> exits;
        for (auto &process : workstations) {
            QVERIFY(process->waitForFinished(60000));
            exits << process->exitCode();
        }
        std::sort(exits.begin(), exits.end());
        QCOMPARE(exits, (QList<int>{0, 3}));

        QCOMPARE(counter(), 43);
        QVERIFY(read(42).reversed);
        QVERIFY(read(43).reversing);
        QCOMPARE(count(QStringLiteral("Movimenti")), 2);
        QCOMPARE(count(QStringLiteral("Colonne")), 2);
        QCOMPARE(count(QStringLiteral("Finanziario")), 2);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before QTest sees the arguments, as it would not know --reverse. The count of four
    // is the program name, the option, the ready file and the start file, as the race test passes
    // them.
    if (argc == 4 && QByteArray(argv[1]) == "--reverse")
        return reverseAsWorkstation(QString::fromLocal8Bit(argv[2]),
                                    QString::fromLocal8Bit(argv[3]));
    ReversalTest reversal;
    ReversalRaceTest race;
    // qExec returns the number of failed tests, and the sum is the exit code: zero only when both
    // classes pass. The race runs even if the first class had failures.
    int failed = QTest::qExec(&reversal, argc, argv);
    failed += QTest::qExec(&race, argc, argv);
    return failed;
}

#include "tst_reversal.moc"
