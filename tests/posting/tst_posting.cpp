// The posting library without a window: registrations of every kind posted on each engine and
// read back row by row from the books; registrations whose parts disagree, and postings that
// fail part way, leave the books and the counter as they were.

#include "posting/PostingRules.h"
#include "posting/RegistrationCheck.h"
#include "posting/RegistrationPosting.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "tests/support/BooksInvariants.h"
#include "tests/support/EngineOutage.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"

#include <QtTest>

#include <memory>

using namespace desk::posting;
using desk::store::Database;
using desk::store::Driver;
using desk::store::FondoDat;
using desk::store::Query;
using desk::store::StoreError;
using desk::test::BooksInvariants;
using desk::test::EngineOutage;
using desk::test::TempAliases;
using namespace desk::test::registrations;

Q_DECLARE_METATYPE(desk::posting::Registration)

namespace {

using Engine = TempAliases::Engine;

// The rows of a registration in one table, oldest first, each as its fields joined by "|".
QStringList rows(const QString &table, const QStringList &fields, int number = 0)
{
    Query q(FondoDat, QStringLiteral("Select %1 from %2 where Cassa = 1 and NumeroRegistrazione "
                                     "= :Numero order by RecId")
                          .arg(fields.join(QStringLiteral(", ")), table));
    q.bind(QStringLiteral("Numero"), number);
    q.open();
    QStringList found;
    for (bool row = q.onRow(); row; row = q.next()) {
        QStringList values;
        for (const QString &field : fields) {
            const QVariant v = q.value(field);
            values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                       : v.toString());
        }
        found << values.join(QLatin1Char('|'));
    }
    q.close();
    return found;
}

int count(const QString &table)
{
    Query q(FondoDat, QStringLiteral("Select Count(*) as Quanti from %1").arg(table));
    q.open();
    return q.integer(QStringLiteral("Quanti"));
}

int counter()
{
    Query q(FondoDat, QStringLiteral("Select NumRegCassa1 from IntestazioneAgenzia"));
    q.open();
    return q.integer(QStringLiteral("NumRegCassa1"));
}

const QStringList MovementFields{"DataRegistrazione", "Agente", "CausaleMastrino",
                                 "DescrizioneOperazione", "TotaleOperazione"};
const QStringList ColumnFields{
    "Colonna",        "Polizza",       "Quietanza",      "DescrizioneOperazione",
    "ColonnaEntrata", "ColonnaUscita", "CausaleMastrino"};
const QStringList BillFields{"Polizza",  "Quietanza", "DataIncasso", "Premio",
                             "NumeroIp", "Cognome",   "Esito"};
const QStringList MoneyFields{"ABICAB",       "NumeroCC",    "Ragioneria", "ContanteLire",
                              "ContanteEuro", "AssegnoLire", "AssegnoEuro"};
const QStringList ChequeFields{"ABI", "NumeroAssegno", "FlagDistinta", "ImportoLire",
                               "ImportoEuro"};

// Books on one engine with the agency record at counter 41.
std::unique_ptr<TempAliases> books(Engine engine)
{
    auto aliases = std::make_unique<TempAliases>(engine);
    aliases->addAgency(1, 41);
    return aliases;
}

QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// A table refusing every insert (or, for the agency record, every update) with "rifiutata".
void refuseWrites(Engine engine, const QString &table, const QString &statement)
{
    Database &db = Database::of(FondoDat);
    if (engine == Engine::Sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER Rifiuta BEFORE %1 ON %2 "
                               "BEGIN SELECT RAISE(ABORT, 'rifiutata'); END")
                    .arg(statement, table));
        return;
    }
    db.exec(QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'rifiutata'; END $$ LANGUAGE plpgsql"));
    db.exec(QStringLiteral("CREATE TRIGGER rifiuta BEFORE %1 ON %2 FOR EACH ROW "
                           "EXECUTE FUNCTION rifiuta()")
                .arg(statement, table));
}

// Every table a posting writes holds nothing and the counter is where it was.
void expectNothingWritten()
{
    for (const char *table : {"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    QCOMPARE(counter(), 41);
}

// A registration touching every table of the books.
Registration everyTable()
{
    PolicyPayment policy{QStringLiteral("00001234"),
                         QStringLiteral("ROSSI MARIO"),
                         {bill(QStringLiteral("00001234"), QStringLiteral("0000000001"), 80.0,
                               QStringLiteral("I"))}};
    Registration r = collection({policy}, 80.0);
    r.settlement.drawer = {0.0, 30.0, 0.0, 20.0};
    r.settlement.cheques = {cheque(0.0, 20.0)};
    r.settlement.transfers = {transfer(QStringLiteral("000000012345"), 30.0)};
    return r;
}

} // namespace

class PostingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Amounts in the messages as the programs show them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each kind of registration, posted, reads back from the books row by row.
    void postsRowByRow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("movement");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QStringList>("money");
        QTest::addColumn<QStringList>("cheques");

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
        const QString cashRow = QStringLiteral("000000001|00000000000000000000|1|0|%1|0|%2");

        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = QLatin1Char(' ') + engineName(engine);
            {
                Registration r = header(QStringLiteral("VS01"), 70.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 70.0, 0.0)};
                r.settlement.drawer.cashEuro = 70.0;
                QTest::newRow(qPrintable("cash only" + on))
                    << engine << r << 42 << QStringList{"2024-12-14|12|VS01|VERSAMENTO|70"}
                    << QStringList{"AGEN|00000000|0000000000|VERSAMENTO|70|0|VS01"} << QStringList{}
                    << QStringList{cashRow.arg(70).arg(0)} << QStringList{};
            }
            {
                // 193.627 Lire are 100 Euro at the agency's rate.
                Registration r = header(QStringLiteral("VS01"), 150.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0)};
                r.settlement.drawer = {0.0, 0.0, 193627.0, 50.0};
                r.settlement.cheques = {cheque(193627.0, 0.0), cheque(0.0, 50.0)};
                QTest::newRow(qPrintable("cheques in Lire and Euro" + on))
                    << engine << r << 42 << QStringList{"2024-12-14|12|VS01|VERSAMENTO|150"}
                    << QStringList{"AGEN|00000000|0000000000|VERSAMENTO|150|0|VS01"}
                    << QStringList{}
                    << QStringList{"000000001|00000000000000000000|1|0|0|193627|50"}
                    << QStringList{"0306|000000123456|0|193627|0", "0306|000000123456|0|0|50"};
            }
            {
                Registration r = header(QStringLiteral("VS01"), 120.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0),
                                column(QStringLiteral("RITA"), 0.0, 30.0)};
                r.settlement.drawer.cashEuro = 20.0;
                r.settlement.transfers = {transfer(QStringLiteral("000000012345"), 60.0),
                                          transfer(QStringLiteral("000000067890"), 40.0)};
                QTest::newRow(qPrintable("transfers after the drawer" + on))
                    << engine << r << 42 << QStringList{"2024-12-14|12|VS01|VERSAMENTO|120"}
                    << QStringList{"AGEN|00000000|0000000000|VERSAMENTO|150|0|VS01",
                                   "RITA|00000000|0000000000|VERSAMENTO|0|30|VS01"}
                    << QStringList{}
                    << QStringList{cashRow.arg(20).arg(0), "030690100|000000012345|1|0|60|0|0",
                                   "030690100|000000067890|1|0|40|0|0"}
                    << QStringList{};
            }
            {
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashEuro = 90.0;
                r.squaring = SquaringChoice::Compensa;
                r.compensationDescription = QStringLiteral("VERSAMENTO           (Acc/Add)");
                QTest::newRow(qPrintable("compensation after the column rows" + on))
                    << engine << r << 42 << QStringList{"2024-12-14|12|VS01|VERSAMENTO|100"}
                    << QStringList{"AGEN|00000000|0000000000|VERSAMENTO|100|0|VS01",
                                   "AGEN|99999999|9999999999|VERSAMENTO           "
                                   "(Acc/Add)|0|10|VS01"}
                    << QStringList{} << QStringList{cashRow.arg(90).arg(0)} << QStringList{};
            }
            {
                // The advance leaves the agents' column and is no part of the total.
                Registration r = collection({rossi}, 140.0);
                r.settlement.drawer.cashEuro = 140.0;
                QTest::newRow(qPrintable("bills with outcomes I, P and A" + on))
                    << engine << r << 42
                    << QStringList{"2024-12-14||MO30|Inc.Quiet.ROSSI MARIO|140"}
                    << QStringList{"IORD|00001234|0000000001|ROSSI MARIO|100|0|MO30",
                                   "ASSI|00001234|0000000002|ROSSI MARIO|40|0|MO30",
                                   "IORD|00001234|0000000003|ROSSI MARIO|25|0|MO30",
                                   "AGEN|00001234|0000000003|ROSSI MARIO|0|25|MO30"}
                    << QStringList{"00001234|0000000001|2024-12-13|100||ROSSI MARIO|I",
                                   "00001234|0000000002|2024-12-13|40|00001234|ROSSI MARIO|P",
                                   "00001234|0000000003|2024-12-13|25||ROSSI MARIO|A"}
                    << QStringList{cashRow.arg(140).arg(0)} << QStringList{};
            }
            {
                Registration r = collection({rossi, bianchi}, 200.0);
                r.settlement.drawer.cashEuro = 150.0;
                r.squaring = SquaringChoice::Compensa;
                r.compensationDescription = QStringLiteral("ROSSI MARIO          (Acc/Add)");
                QTest::newRow(qPrintable("compensation after the first policy" + on))
                    << engine << r << 42
                    << QStringList{"2024-12-14||MO30|Inc.Quiet.ROSSI MARIO|200"}
                    << QStringList{"IORD|00001234|0000000001|ROSSI MARIO|100|0|MO30",
                                   "ASSI|00001234|0000000002|ROSSI MARIO|40|0|MO30",
                                   "IORD|00001234|0000000003|ROSSI MARIO|25|0|MO30",
                                   "AGEN|00001234|0000000003|ROSSI MARIO|0|25|MO30",
                                   "AGEN|99999999|9999999999|ROSSI MARIO          "
                                   "(Acc/Add)|0|50|MO30",
                                   "IORD|00005678|0000000009|BIANCHI ANNA|60|0|MO30"}
                    << QStringList{"00001234|0000000001|2024-12-13|100||ROSSI MARIO|I",
                                   "00001234|0000000002|2024-12-13|40|00001234|ROSSI MARIO|P",
                                   "00001234|0000000003|2024-12-13|25||ROSSI MARIO|A",
                                   "00005678|0000000009|2024-12-13|60||BIANCHI ANNA|I"}
                    << QStringList{cashRow.arg(150).arg(0)} << QStringList{};
            }
            {
                Registration r = collection({bianchi}, 60.0);
                r.reason = QStringLiteral("MO32");
                r.settlement.transfers = {postalTransfer(QStringLiteral("000011112222"), 60.0)};
                QTest::newRow(qPrintable("postal transfer" + on))
                    << engine << r << 42
                    << QStringList{"2024-12-14||MO32|Inc.Quiet.BIANCHI ANNA|60"}
                    << QStringList{"IORD|00005678|0000000009|BIANCHI ANNA|60|0|MO32"}
                    << QStringList{"00005678|0000000009|2024-12-13|60||BIANCHI ANNA|I"}
                    << QStringList{"000100001|000011112222|1|0|60|0|0"} << QStringList{};
            }
            {
                Registration r = header(QStringLiteral("MO01"), 500.0);
                r.carryForward = true;
                r.shownNumber = 0;
                r.columnRows = {column(QStringLiteral("AGEN"), 500.0, 0.0)};
                r.columnRows.first().reason = QStringLiteral("MO01");
                r.settlement.drawer.cashEuro = 500.0;
                QTest::newRow(qPrintable("carry-forward under number 0" + on))
                    << engine << r << 0 << QStringList{"2024-12-14|12|MO01|VERSAMENTO|500"}
                    << QStringList{"AGEN|00000000|0000000000|VERSAMENTO|500|0|MO01"}
                    << QStringList{} << QStringList{cashRow.arg(500).arg(0)} << QStringList{};
            }
        }
    }
    void postsRowByRow()
    {
        QFETCH(Engine, engine);
        QFETCH(Registration, registration);
        QFETCH(int, number);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);

        const PostedRegistration posted = postRegistration(registration);
        QCOMPARE(posted.number, number);
        QCOMPARE(posted.date, WorkingDay);
        QCOMPARE(posted.total, registration.total);
        QVERIFY(!posted.numberChanged);
        QCOMPARE(counter(), number == 0 ? 41 : number);

        QTEST(rows(QStringLiteral("Movimenti"), MovementFields, number), "movement");
        QTEST(rows(QStringLiteral("Colonne"), ColumnFields, number), "columns");
        QTEST(rows(QStringLiteral("Titoli"), BillFields, number), "bills");
        QTEST(rows(QStringLiteral("Finanziario"), MoneyFields, number), "money");
        QTEST(rows(QStringLiteral("Assegni"), ChequeFields, number), "cheques");
        // Every row carries the registration's key: nothing was written under another.
        for (const char *table : {"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni"}) {
            const QString name = QString::fromLatin1(table);
            QCOMPARE(rows(name, {QStringLiteral("Cassa")}, number).size(), count(name));
        }
    }

    // Card payments on two terminals and two circuits: one PagamentiCarta row each, in the order
    // typed, and one settlement row per terminal onto its account under the card reason, valued
    // the next working day; the seal covers the card rows.
    void postsCardPayments_data() { TempAliases::addEngineRows(); }
    void postsCardPayments()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        aliases->addCardTerminals();
        Registration r = header(QStringLiteral("VS01"), 215.6);
        r.columnRows = {column(QStringLiteral("AGEN"), 215.6, 0.0)};
        r.settlement.drawer.cashEuro = 5.3;
        r.settlement.cards = {
            card(QStringLiteral("VISA"), QStringLiteral("30041527"), 100.0, QStringLiteral("0042")),
            card(QStringLiteral("PAGOBANCOMAT"), QStringLiteral("30041528"), 60.0,
                 QStringLiteral("9876")),
            card(QStringLiteral("VISA"), QStringLiteral("30041527"), 50.3, QStringLiteral("1111"))};
        r.settlement.cardsEuro = 210.3;
        QCOMPARE(squaringOf(r), 0.0);
        postRegistration(r);

        QCOMPARE(rows(QStringLiteral("PagamentiCarta"),
                      {"Riga", "Circuito", "Terminale", "NumeroOperazione", "CodiceAutorizzazione",
                       "UltimeCifre", "Importo"},
                      42),
                 (QStringList{"1|VISA|30041527|OP0042|A0042|0042|100",
                              "2|PAGOBANCOMAT|30041528|OP9876|A9876|9876|60",
                              "3|VISA|30041527|OP1111|A1111|1111|50.3"}));
        const QString valued = nextWorkingDay(QDate::currentDate()).toString(Qt::ISODate);
        QCOMPARE(rows(QStringLiteral("Finanziario"),
                      MoneyFields + QStringList{"CausaleMastrino", "DataValuta"}, 42),
                 (QStringList{"000000001|00000000000000000000|1|0|5.3|0|0|VS01|" +
                                  QDate::currentDate().toString(Qt::ISODate),
                              "306912000|000010045617|1|0|150.3|0|0|CART|" + valued,
                              "200812001|000100372854|1|0|60|0|0|CART|" + valued}));
        const SealCheck sealed = verifySeals(1);
        QVERIFY(sealed.faults.isEmpty());
        QCOMPARE(sealed.links, 1);
        QCOMPARE(BooksInvariants(1, 41).violations(), QStringList());
    }

    // A registration whose parts disagree is refused whatever the screen did: nothing is
    // written and the counter does not move.
    void refusesRegistrationsThatDisagree_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<QString>("message");
        const PolicyPayment advance{QStringLiteral("00001234"),
                                    QStringLiteral("ROSSI MARIO"),
                                    {bill(QStringLiteral("00001234"), QStringLiteral("0000000003"),
                                          25.0, QStringLiteral("A")),
                                     bill(QStringLiteral("00001234"), QStringLiteral("0000000004"),
                                          75.0, QStringLiteral("I"))}};
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = QLatin1Char(' ') + engineName(engine);
            {
                // The AGEN entry retyped to 7 after the total of 100 was settled in cash.
                Registration r = header(QStringLiteral("MO10"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 7.0, 0.0)};
                r.settlement.drawer.cashEuro = 100.0;
                QTest::newRow(qPrintable("total against its column rows" + on))
                    << engine << r
                    << "il totale dell'operazione (100,00) non corrisponde ai movimenti delle "
                       "colonne (7,00)";
            }
            {
                // The advance counted in the total.
                Registration r = collection({advance}, 100.0);
                r.settlement.drawer.cashEuro = 100.0;
                QTest::newRow(qPrintable("total counting an advance" + on))
                    << engine << r
                    << "il totale dell'operazione (100,00) non corrisponde ai movimenti delle "
                       "colonne (75,00)";
            }
            {
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashEuro = 90.0;
                QTest::newRow(qPrintable("short settlement with no choice" + on))
                    << engine << r
                    << "il regolato (90,00) non corrisponde al totale dell'operazione (100,00)";
            }
            {
                // Resto gives the difference back in cash before posting; here it was not.
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashEuro = 120.0;
                r.squaring = SquaringChoice::Resto;
                QTest::newRow(qPrintable("change not given" + on))
                    << engine << r
                    << "il regolato (120,00) non corrisponde al totale dell'operazione (100,00)";
            }
            {
                // 100 Euro in Lire is 193.627; one Lira short is still a cent off.
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashLire = 193600.0;
                QTest::newRow(qPrintable("Lire short of the total" + on))
                    << engine << r
                    << "il regolato (99,99) non corrisponde al totale dell'operazione (100,00)";
            }
            {
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashEuro = 100.0;
                r.squaring = SquaringChoice::Compensa;
                QTest::newRow(qPrintable("nothing to compensate" + on))
                    << engine << r << "non c'è nessuna differenza da compensare";
            }
            {
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.squaring = SquaringChoice::Torna;
                QTest::newRow(qPrintable("back to the registration" + on))
                    << engine << r << "la quadratura non è stata confermata";
            }
            {
                // A cheque list left behind by a settlement abandoned with ESC, the total then
                // settled in cash.
                Registration r = header(QStringLiteral("MO02"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.cashEuro = 100.0;
                r.settlement.cheques = {cheque(0.0, 100.0)};
                QTest::newRow(qPrintable("cheques the drawer does not count" + on))
                    << engine << r
                    << "gli assegni della distinta (100,00 Euro, 0 Lire) non corrispondono agli "
                       "assegni del regolato (0,00 Euro, 0 Lire)";
            }
            {
                // The drawer counts a cheque in Euro, the list holds it in Lire.
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.drawer.chequesEuro = 100.0;
                r.settlement.cheques = {cheque(193627.0, 0.0)};
                QTest::newRow(qPrintable("cheques in another currency" + on))
                    << engine << r
                    << "gli assegni della distinta (0,00 Euro, 193.627 Lire) non corrispondono "
                       "agli assegni del regolato (100,00 Euro, 0 Lire)";
            }
            {
                Registration r = header(QStringLiteral("VS01"), 100.0);
                r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
                r.settlement.cardsEuro = 100.0;
                r.settlement.cards = {
                    card(QStringLiteral("VISA"), QStringLiteral("30041527"), 60.0)};
                QTest::newRow(qPrintable("cards short of the card total" + on))
                    << engine << r
                    << "le carte dell'elenco (60,00 Euro) non corrispondono alle carte del "
                       "regolato (100,00 Euro)";
                r.settlement.cards = {card(QStringLiteral("VISA"), QStringLiteral("30041527"),
                                           100.0, QStringLiteral("41111"))};
                QTest::newRow(qPrintable("more than the last four digits" + on))
                    << engine << r
                    << "un pagamento con carta di 100,00 Euro non ha le ultime quattro cifre";
                r.settlement.cards.first().lastDigits = QStringLiteral("4111");
                r.settlement.cards.first().approval.clear();
                QTest::newRow(qPrintable("card without approval code" + on))
                    << engine << r
                    << "un pagamento con carta di 100,00 Euro non ha circuito, terminale";
                r.settlement.cards.first().approval = QStringLiteral("A1");
                r.settlement.cards.first().terminal = QStringLiteral("99999999");
                QTest::newRow(qPrintable("terminal the agency does not have" + on))
                    << engine << r << "il terminale 99999999 non è tra i terminali POS";
            }
            {
                Registration r = collection({advance}, 0.0);
                r.policies.first().bills.clear();
                QTest::newRow(qPrintable("no row at all" + on))
                    << engine << r << "non muove nessuna colonna e non incassa nessun titolo";
            }
        }
    }
    void refusesRegistrationsThatDisagree()
    {
        QFETCH(Engine, engine);
        QFETCH(Registration, registration);
        QFETCH(QString, message);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        QString refused;
        try {
            postRegistration(registration);
        } catch (const RegistrationRefused &error) {
            refused = error.message();
        }
        QVERIFY2(
            refused.startsWith(QStringLiteral("La registrazione non è stata scritta: ") + message),
            qPrintable(refused));
        expectNothingWritten();
    }

    // What the operator settles agrees with the total in the ways the squaring dialog allows.
    void acceptsRegistrationsThatAgree_data()
    {
        QTest::addColumn<Registration>("registration");
        Registration lire = header(QStringLiteral("VS01"), 100.0);
        lire.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0)};
        lire.settlement.drawer.cashLire = 193627.0;
        QTest::newRow("Lire at the Euro rate") << lire;
        Registration forced = lire;
        forced.settlement.drawer.cashLire = 0.0;
        forced.squaring = SquaringChoice::Forza;
        QTest::newRow("difference left open") << forced;
        Registration change = lire;
        change.settlement.drawer = {0.0, 100.0, 0.0, 0.0};
        change.squaring = SquaringChoice::Resto;
        QTest::newRow("change given back") << change;
        Registration cheques = lire;
        cheques.settlement.drawer = {0.0, 0.0, 193627.0, 0.0};
        cheques.settlement.cheques = {cheque(96813.0, 0.0), cheque(96814.0, 0.0)};
        QTest::newRow("cheques as the drawer counts them") << cheques;
    }
    void acceptsRegistrationsThatAgree()
    {
        QFETCH(Registration, registration);
        const auto aliases = books(Engine::Sqlite);
        QCOMPARE(postRegistration(registration).number, 42);
        QCOMPARE(count(QStringLiteral("Movimenti")), 1);
    }

    // A statement refused part way through the posting leaves nothing of it.
    void refusedStatementLeavesNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = QLatin1Char(' ') + engineName(engine);
            QTest::newRow(qPrintable("counter" + on)) << engine << "IntestazioneAgenzia"
                                                      << "UPDATE";
            for (const char *table : {"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni"})
                QTest::newRow(qPrintable(QString::fromLatin1(table) + on))
                    << engine << QString::fromLatin1(table) << "INSERT";
        }
    }
    void refusedStatementLeavesNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, table);
        QFETCH(QString, statement);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        refuseWrites(engine, table, statement);
        QString error;
        try {
            postRegistration(everyTable());
        } catch (const StoreError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QStringLiteral("rifiutata")), qPrintable(error));
        expectNothingWritten();
    }

    // The agency record held by another workstation beyond the lock wait: nothing is written,
    // and once it is free the same registration posts.
    void heldLockLeavesNothing_data() { TempAliases::addEngineRows(); }
    void heldLockLeavesNothing()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        std::unique_ptr<Database> other(
            Database::openExtra(FondoDat, QStringLiteral("agency-lock")));
        if (other->driver() == Driver::Sqlite) {
            other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            other->exec(QStringLiteral("BEGIN"));
            other->exec(QStringLiteral("SELECT NumRegCassa1 FROM IntestazioneAgenzia FOR UPDATE"));
        }
        StoreError::Kind kind = StoreError::Kind::Generic;
        try {
            postRegistration(everyTable());
        } catch (const StoreError &error) {
            kind = error.kind();
        }
        QCOMPARE(kind, StoreError::Kind::RecordLocked);
        other->exec(QStringLiteral("ROLLBACK"));
        expectNothingWritten();
        QCOMPARE(postRegistration(everyTable()).number, 42);
    }

    // Another workstation posted after this registration showed its number: it is posted under
    // the next one and says so.
    void overtakenNumberIsTold_data() { TempAliases::addEngineRows(); }
    void overtakenNumberIsTold()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        const PostedRegistration first = postRegistration(everyTable());
        QCOMPARE(first.number, 42);
        QVERIFY(!first.numberChanged);
        const PostedRegistration second = postRegistration(everyTable()); // also shown as 42
        QCOMPARE(second.number, 43);
        QVERIFY(second.numberChanged);
        QCOMPARE(counter(), 43);
        QCOMPARE(rows(QStringLiteral("Movimenti"), {QStringLiteral("Cassa")}, 43).size(), 1);
    }

    // The connection to the server goes while the posting's one call is under way (PostgreSQL):
    // the books, reached again, are asked for the registration's seal before anything is said.
    // Written, the posting returns its number; not written, it says nothing was written; either
    // way the next posting goes on normally.
    void commitLostInFlight_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("carryForward");
        QTest::newRow("answer lost after the commit") << true << false;
        QTest::newRow("carry-forward, answer lost after the commit") << true << true;
        QTest::newRow("connection dropped as the call is sent") << false << false;
    }
    void commitLostInFlight()
    {
        QFETCH(bool, committed);
        QFETCH(bool, carryForward);
        DESK_SKIP_WITHOUT_SERVER(Engine::Postgres);
        const auto aliases = books(Engine::Postgres);
        EngineOutage outage(*aliases);
        DESK_SKIP_WITHOUT_OUTAGE(outage);
        QCOMPARE(postRegistration(everyTable()).number, 42); // a seal of the day before it
        Registration lost = everyTable();
        lost.shownNumber = 43;
        lost.carryForward = carryForward;
        const int number = carryForward ? 0 : 43;
        if (committed)
            outage.dropAfterNextCommit();
        else
            outage.dropBeforeStatement(1);
        QString told;
        try {
            const PostedRegistration posted = postRegistration(lost);
            QCOMPARE(posted.number, number);
            QVERIFY(!posted.numberChanged);
        } catch (const StoreError &error) {
            told = error.message();
        }
        QCOMPARE(told, committed ? QString()
                                 : QStringLiteral("Collegamento con l'archivio FondoDat perso: "
                                                  "nulla è stato scritto. Riprovare tra poco."));
        QCOMPARE(count(QStringLiteral("Movimenti")), committed ? 2 : 1);
        QCOMPARE(counter(), committed && !carryForward ? 43 : 42);
        const QList<SealFault> faults = verifySeals(1).faults;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.value(0).what));

        // The books are there again for the next posting.
        QCOMPARE(postRegistration(everyTable()).number, committed && !carryForward ? 44 : 43);
    }

    // The accounting link's movements: the agents' column in the order written, the
    // compensation row nobody's; rowdesk's withholding is its RITA entry.
    void agentMovements()
    {
        Registration r = header(QStringLiteral("VS01"), 120.0);
        r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0),
                        column(QStringLiteral("RITA"), 20.0, 0.0),
                        column(QStringLiteral("AGEN"), 0.0, 0.0)};
        r.settlement.drawer.cashEuro = 110.0;
        r.squaring = SquaringChoice::Compensa;
        r.compensationDescription = QStringLiteral("VERSAMENTO           (Acc/Add)");
        const QList<AgentMovement> movements = agentMovementsOf(r);
        QCOMPARE(movements.size(), 2);
        QCOMPARE(movements.at(0).entry, 100.0);
        QVERIFY(!movements.at(0).compensation);
        QCOMPARE(movements.at(1).exit, 10.0);
        QVERIFY(movements.at(1).compensation);
        QCOMPARE(withholding(r), 20.0);
    }

    // The stress tests' oracle reads the books on its own: whole books pass, and each kind of
    // damage a broken posting could leave is named.
    void invariantsNameWhatIsBroken_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("named");
        QTest::newRow("whole") << QString() << QString();
        QTest::newRow("header gone") << "DELETE FROM Movimenti WHERE NumeroRegistrazione = 42"
                                     << "Colonne: 2 righe senza testata (cassa 1 n. 42";
        QTest::newRow("column rows gone") << "DELETE FROM Colonne"
                                          << "incompleta: 0 righe";
        QTest::newRow("second drawer row")
            << "INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, ABICAB) "
               "SELECT Cassa, NumeroRegistrazione, DataRegistrazione, ABICAB FROM Finanziario"
            << "2 righe di cassetto";
        QTest::newRow("total altered") << "UPDATE Movimenti SET TotaleOperazione = 121"
                                       << "totale 121.00, colonne 120.00";
        QTest::newRow("settlement altered") << "UPDATE Finanziario SET ContanteEuro = 100"
                                            << "non quadrate, 0 forzate";
        QTest::newRow("number skipped")
            << "UPDATE Movimenti SET NumeroRegistrazione = 43 WHERE NumeroRegistrazione = 42"
            << "numerazione interrotta: atteso 42, trovato 43";
        QTest::newRow("counter behind") << "UPDATE IntestazioneAgenzia SET NumRegCassa1 = 41"
                                        << "contatore della cassa 1 a 41";
    }
    void invariantsNameWhatIsBroken()
    {
        QFETCH(QString, damage);
        QFETCH(QString, named);
        const auto aliases = books(Engine::Sqlite);
        Registration r = header(QStringLiteral("VS01"), 120.0);
        r.columnRows = {column(QStringLiteral("AGEN"), 100.0, 0.0),
                        column(QStringLiteral("RITA"), 20.0, 0.0)};
        r.settlement.drawer.cashEuro = 120.0;
        QCOMPARE(postRegistration(r).number, 42);
        if (!damage.isEmpty())
            Database::of(FondoDat).exec(damage);
        const QStringList broken = BooksInvariants(1, 41).expectPosted({42}).violations();
        if (named.isEmpty())
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        else
            QVERIFY2(broken.join(QLatin1Char('\n')).contains(named),
                     qPrintable(broken.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(PostingTest)

#include "tst_posting.moc"
