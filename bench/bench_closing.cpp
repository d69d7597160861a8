// Closing a cash desk's day: the day read from the books and laid out as the report's tables,
// against the bare aggregate queries over the same day in the same run (the same joins, filters and
// groupings, prepared once with QSqlQuery, their rows read and nothing built from them), and
// against those queries followed by the day's seal check (posting::verifySeals), which the report
// makes and the bare queries leave out. Each run prints how many statements one report and the
// bare queries run (on PostgreSQL with the server's time for them). The books
// hold a million Colonne rows over four desks and many days, three per registration, with their
// registrations, settlement rows, cheques, card payments and seals, as a posting seals them; the
// day closed is desk 1's with 2,000 registrations, the day before it closed.
// DESK_BENCH_CLOSING_ROWS sets another number of Colonne rows (the default is 1,000,000) for a
// quick run. Then the same day's report on books of 10,000 registrations and of 100,000
// (DESK_BENCH_CLOSING_MILLION=1: a million too), and their ratio: the day's report costs the same
// whatever the size of the books.
//
// On SQLite, and on PostgreSQL when the throw-away server of scripts/test-postgres.sh is there
// (DESK_BENCH_CLOSING_ENGINE=sqlite or postgresql runs one only). PostgreSQL's books are measured
// as a fresh restore leaves them, without statistics (the bench keeps autovacuum off its tables),
// then analyzed, as an agency's autovacuum leaves them. The report's time is CPU time on SQLite
// (the machines are shared, and both sides run on this thread) and wall time on PostgreSQL, where
// the server does the work. DESK_BENCH_CLOSING_PLANS=1 prints the plan of every statement the
// report runs: SQLite's EXPLAIN QUERY PLAN, PostgreSQL's own plans as auto_explain logs them.

#include "closedesk/ClosingReport.h"
#include "closedesk/DayClosing.h"
#include "posting/Registration.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/Values.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace desk::store;
using desk::closedesk::ClosingReport;
using desk::closedesk::DayClosing;
using desk::suite::roundAmount;
using desk::test::TempAliases;
using Engine = TempAliases::Engine;

namespace {

constexpr int Desks = 4;
constexpr int RegistrationsPerDeskDay = 400; // the other days
constexpr int DayRegistrations = 2000;       // the day closed, its carry-forward included
constexpr int RowsPerRegistration = 3;
constexpr int CatalogueColumns = 10;
constexpr double LargeCashThreshold = 900;
const QDate FirstDay(2025, 1, 2);
const QString Drawer = QStringLiteral("000000001");
const QString Postal = QStringLiteral("000100001");
const QStringList BankAccounts{QStringLiteral("030690100"), QStringLiteral("020080300"),
                               QStringLiteral("050340110")};
const QStringList Banks{QStringLiteral("0306"), QStringLiteral("0200"), QStringLiteral("0503"),
                        QStringLiteral("0538"), QStringLiteral("0760"), QStringLiteral("1030")};
// TempAliases::addCardTerminals' terminals: the desk's own and one proposed at none.
struct CardTerminal
{
    QString terminal;
    QString abiCab;
    QString account;
};
const QList<CardTerminal> Terminals{
    {QStringLiteral("30041527"), QStringLiteral("306912000"), QStringLiteral("000010045617")},
    {QStringLiteral("30041528"), QStringLiteral("200812001"), QStringLiteral("000100372854")}};
const QStringList Circuits{QStringLiteral("PAGOBANCOMAT"), QStringLiteral("VISA"),
                           QStringLiteral("MASTERCARD")};

const char *engineName(Engine engine)
{
    return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

// An unset, non-numeric or non-positive variable gives the default. The number is a target:
// books() rounds it up to whole registrations and writes the closed day in full, so a setting of
// 3000 still yields 6,000 Colonne rows.
int colonneRows()
{
    const int fromEnv = qEnvironmentVariableIntValue("DESK_BENCH_CLOSING_ROWS");
    return fromEnv > 0 ? fromEnv : 1000000;
}

// Turns the false that QSqlQuery returns on failure into an exception, so a failed statement
// cannot pass as an empty result.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

// Wraps the index round the catalogue and pads to two digits: 14 gives C04.
QString columnCode(int i)
{
    return QStringLiteral("C%1").arg(i % CatalogueColumns, 2, 10, QLatin1Char('0'));
}

// The rows of one table written in batches of multi-row INSERTs, every field given and each value
// as the suite stores it, so that the seals made of them are the ones a posting makes.
class BatchedRows
{
public:
    static constexpr int Batch = 100;

    BatchedRows(Database &db, const QString &table) : m_db(db), m_def(*Schema::find(table)) {}

    const TableDef &def() const { return m_def; }

    // Appends a row given by field; the fields not given are NULL. Returns it as stored, in the
    // table's field order.
    const QVariantList &add(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        QVariantList row(m_def.fields.size());
        for (const auto &[name, value] : values) {
            const int i = m_def.indexOf(QString::fromLatin1(name));
            row[i] = m_db.toStored(m_def.fields[i], value);
        }
        m_pending.append(std::move(row));
        if (m_pending.size() == Batch) {
            m_last = m_pending.last();
            flush();
            return m_last;
        }
        return m_pending.last();
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        std::unique_ptr<QSqlQuery> single;
        QSqlQuery *q = nullptr;
        if (m_pending.size() == Batch) {
            if (!m_batch)
                m_batch = prepared(Batch);
            q = m_batch.get();
        } else {
            single = prepared(int(m_pending.size()));
            q = single.get();
        }
        int i = 0;
        for (const QVariantList &row : std::as_const(m_pending))
            for (const QVariant &value : row)
                q->bindValue(i++, value);
        exec(*q);
        m_pending.clear();
    }

private:
    std::unique_ptr<QSqlQuery> prepared(int rows) const
    {
        QStringList names;
        for (const FieldDef &f : m_def.fields)
            names << f.name;
        const QString one = QLatin1Char('(') +
                            QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        auto q = std::make_unique<QSqlQuery>(m_db.connection());
        if (!q->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(m_def.name, names.join(QLatin1String(", ")),
                                 QStringList(rows, one).join(QLatin1Char(',')))))
            throw StoreError(q->lastError().text());
        return q;
    }

    Database &m_db;
    const TableDef &m_def;
    QList<QVariantList> m_pending;
    QVariantList m_last;
    std::unique_ptr<QSqlQuery> m_batch;
};

// Appends whole registrations, sealed as a posting seals them, all in the caller's transaction.
// The global index g varies what each registration holds: every seventh takes an exit on its
// last column, every fortieth a compensation; every fiftieth is settled by post, every third
// partly by bank transfer, every fifth with a cheque in the drawer, every eleventh by card (a
// refund every twelfth card).
class RegistrationWriter
{
public:
    explicit RegistrationWriter(Database &db)
        : m_db(db), movimenti(db, QStringLiteral("Movimenti")),
          colonne(db, QStringLiteral("Colonne")), finanziario(db, QStringLiteral("Finanziario")),
          assegni(db, QStringLiteral("Assegni")), carte(db, QStringLiteral("PagamentiCarta")),
          sigilli(db, QStringLiteral("SigilliRegistrazioni"))
    {
    }

    void add(int desk, int number, const QDate &date)
    {
        const int g = m_next++;
        const QString reason = QStringLiteral("VS0%1").arg(g % 5);
        std::map<QString, QByteArray> lines; // by sealed table
        const auto sealed = [&](BatchedRows &table, const QVariantList &row) {
            lines[table.def().name] += desk::posting::sealedLine(table.def(), row).toUtf8();
        };
        double net = 0;
        for (int j = 0; j < RowsPerRegistration; ++j) {
            const bool exit = j == RowsPerRegistration - 1 && g % 7 == 0;
            // An exit is smaller than the entries it follows: the day's drawer never goes negative.
            const double amount =
                (exit ? 1 + g % 8 : 10 + (g * 7 + j * 13) % 500) + ((g + j) % 100) / 100.0;
            const bool compensation = j == RowsPerRegistration - 1 && g % 40 == 0;
            net += exit ? -amount : amount;
            sealed(colonne,
                   colonne.add(
                       {{"Cassa", desk},
                        {"NumeroRegistrazione", number},
                        {"DataRegistrazione", date},
                        {"Colonna", compensation ? QStringLiteral("AGEN") : columnCode(g + j * 3)},
                        {"Polizza", compensation ? QStringLiteral("99999999")
                                                 : QString::number(10000000 + g % 9973)},
                        {"Quietanza", compensation ? QStringLiteral("9999999999")
                                                   : QStringLiteral("00000000%1").arg(j + 1)},
                        {"DescrizioneOperazione", QStringLiteral("INCASSO PREMIO")},
                        {"ColonnaEntrata", exit ? QVariant() : QVariant(amount)},
                        {"ColonnaUscita", exit ? QVariant(amount) : QVariant()},
                        {"Spef", QStringLiteral("S")},
                        {"CausaleMastrino", reason}}));
        }
        net = roundAmount(net);
        sealed(movimenti, movimenti.add({{"Cassa", desk},
                                         {"NumeroRegistrazione", number},
                                         {"DataRegistrazione", date},
                                         {"Agente", QStringLiteral("A%1").arg(g % 30)},
                                         {"CausaleMastrino", reason},
                                         {"TotaleOperazione", net},
                                         {"DescrizioneOperazione",
                                          QStringLiteral("REGISTRAZIONE %1").arg(g)}}));
        const auto settle = [&](const QString &abiCab, const QString &account,
                                const QString &rowReason, double cash, double cheques) {
            sealed(finanziario, finanziario.add({{"Cassa", desk},
                                                 {"NumeroRegistrazione", number},
                                                 {"DataRegistrazione", date},
                                                 {"ABICAB", abiCab},
                                                 {"NumeroCC", account},
                                                 {"CausaleMastrino", rowReason},
                                                 {"ContanteEuro", cash},
                                                 {"AssegnoEuro", cheques}}));
        };
        if (g % 50 == 0) {
            settle(Postal, QStringLiteral("12345678"), reason, net, 0);
        } else {
            double drawer = net;
            if (g % 3 == 0) {
                const double transfer = roundAmount(net / 2);
                const int account = (g / 3) % int(BankAccounts.size());
                settle(BankAccounts[account], QStringLiteral("CC%1").arg(account), reason, transfer,
                       0);
                drawer = roundAmount(net - transfer);
            }
            if (g % 11 == 0) {
                const CardTerminal &terminal = Terminals[(g / 11) % Terminals.size()];
                const double paid = g % 12 == 0 ? roundAmount(drawer + 5) : drawer;
                sealed(carte, carte.add({{"Cassa", desk},
                                         {"NumeroRegistrazione", number},
                                         {"DataRegistrazione", date},
                                         {"Riga", 1},
                                         {"Circuito", Circuits[g % Circuits.size()]},
                                         {"Terminale", terminal.terminal},
                                         {"NumeroOperazione", QString::number(g)},
                                         {"CodiceAutorizzazione", QString::number(g * 7)},
                                         {"UltimeCifre", QStringLiteral("1234")},
                                         {"Importo", paid}}));
                if (paid != drawer)
                    sealed(carte, carte.add({{"Cassa", desk},
                                             {"NumeroRegistrazione", number},
                                             {"DataRegistrazione", date},
                                             {"Riga", 2},
                                             {"Circuito", Circuits[g % Circuits.size()]},
                                             {"Terminale", terminal.terminal},
                                             {"NumeroOperazione", QString::number(g + 1)},
                                             {"CodiceAutorizzazione", QString::number(g * 7 + 1)},
                                             {"UltimeCifre", QStringLiteral("1234")},
                                             {"Importo", -5.0}}));
                settle(terminal.abiCab, terminal.account, desk::posting::CardSettlementReason,
                       drawer, 0);
            } else if (g % 5 != 0) {
                settle(Drawer, QString(), reason, drawer, 0);
            } else {
                settle(Drawer, QString(), reason, 0, drawer);
                const QString abi = Banks[g % Banks.size()];
                sealed(assegni, assegni.add({{"Cassa", desk},
                                             {"NumeroRegistrazione", number},
                                             {"DataRegistrazione", date},
                                             {"ABI", abi},
                                             {"CAB", QStringLiteral("%1").arg(g % 90000, 5, 10,
                                                                              QLatin1Char('0'))},
                                             {"NumeroAssegno", QString::number(g)},
                                             {"TipoPagamento", QStringLiteral("B")},
                                             {"DataAssegno", date},
                                             {"Banca", QStringLiteral("BANCA %1").arg(abi)},
                                             {"Filiale", QStringLiteral("FILIALE %1").arg(g % 20)},
                                             {"ImportoEuro", drawer}}));
            }
        }
        seal(desk, number, date, lines);
    }

    void flush()
    {
        for (BatchedRows *rows : {&movimenti, &colonne, &finanziario, &assegni, &carte, &sigilli})
            rows->flush();
    }

    // Holds because add() writes exactly RowsPerRegistration Colonne rows for each index it uses
    // up.
    int colonneRows() const { return m_next * RowsPerRegistration; }

private:
    // The desk's next link, chained to its last one.
    void seal(int desk, int number, const QDate &date, const std::map<QString, QByteArray> &lines)
    {
        QByteArray text;
        for (const QString &table : desk::posting::sealedTableNames())
            if (const auto found = lines.find(table); found != lines.end())
                text += found->second;
        Chain &chain = m_chains[desk];
        ++chain.sequence;
        const QString seal = desk::posting::sealOf(
            chain.last, desk::posting::sealHeader(chain.sequence, false) + text);
        sigilli.add({{"Cassa", desk},
                     {"Progressivo", chain.sequence},
                     {"NumeroRegistrazione", number},
                     {"DataRegistrazione", date},
                     {"SigilloPrecedente", chain.last},
                     {"Sigillo", seal},
                     {"SigillatoDopo", false},
                     {"Versione", desk::posting::SealVersion}});
        chain.last = seal;
    }

    struct Chain
    {
        int sequence = 0;
        QString last;
    };

    Database &m_db;
    BatchedRows movimenti, colonne, finanziario, assegni, carte, sigilli;
    std::map<int, Chain> m_chains;
    int m_next = 0;
};

void addCatalogues(TempAliases &aliases)
{
    for (int i = 0; i < CatalogueColumns; ++i)
        aliases.insert(QStringLiteral("DsColonne"),
                       {{"Colonna", columnCode(i)},
                        {"Descrizione", QStringLiteral("COLONNA %1").arg(i)},
                        {"Visualizzazione", CatalogueColumns - i}});
    aliases.insert(QStringLiteral("DsColonne"),
                   {{"Colonna", "AGEN"}, {"Descrizione", "AGENTI"}, {"Visualizzazione", 0}});
    for (int i = 0; i < 5; ++i)
        aliases.insert(QStringLiteral("CausaliMastrino"),
                       {{"Causale", QStringLiteral("VS0%1").arg(i)},
                        {"Descrizione", QStringLiteral("VERSAMENTO %1").arg(i)}});
    for (int i = 0; i < BankAccounts.size(); ++i)
        aliases.insert(QStringLiteral("ContiCorrentiBancari"),
                       {{"ABI", BankAccounts[i].left(4)},
                        {"CAB", BankAccounts[i].mid(4)},
                        {"NumeroCC", QStringLiteral("CC%1").arg(i)},
                        {"Descrizione", QStringLiteral("CONTO AGENZIA %1").arg(i)}});
    aliases.addCardTerminals();
    aliases.insert(QStringLiteral("RegoleContante"), {{"LimiteRegistrazione", 5000},
                                                      {"SoloAvviso", "SI"},
                                                      {"SogliaChiusura", LargeCashThreshold}});
}

struct Books
{
    std::unique_ptr<TempAliases> aliases;
    Engine engine = Engine::Sqlite;
    QDate day; // desk 1's day that is closed
    int registrations = 0;
    int colonne = 0;
    bool dayBeforeClosed = false; // books of a single day have none
};

// Keeps autovacuum off the books' tables, so that they stay without statistics as a fresh
// restore leaves them until they are analyzed.
void keepWithoutStatistics(Database &db)
{
    for (const TableDef &def : Schema::sharedTables())
        db.exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(def.name));
}

// Day by day, desk by desk, in the order a desk posts; desk 1 skips the day closed on its filler
// days, which holds its own 2,000 registrations from number 0, the carry-forward, on. Desk 1's
// day before it was closed (a recorded closing up to its last registration).
Books fill(Engine engine, int registrations)
{
    Books b;
    b.engine = engine;
    b.aliases = std::make_unique<TempAliases>(engine);
    b.aliases->addAgency(1);
    addCatalogues(*b.aliases);
    Database &db = Database::of(FondoDat);
    if (engine == Engine::Postgres)
        keepWithoutStatistics(db);
    int filler = std::max(0, registrations - DayRegistrations);
    const int days = std::max(1, (filler + Desks * RegistrationsPerDeskDay - 1) /
                                     (Desks * RegistrationsPerDeskDay));
    const int closed = days / 2;
    b.day = FirstDay.addDays(closed);
    int numbers[Desks + 1] = {};
    int closedUpTo = 0; // desk 1's last number of the day before the day closed
    {
        Transaction t(db);
        RegistrationWriter writer(db);
        for (int d = 0; d < days; ++d)
            for (int desk = 1; desk <= Desks; ++desk) {
                if (desk == 1 && d == closed) {
                    closedUpTo = numbers[1];
                    writer.add(1, 0, b.day);
                    for (int i = 1; i < DayRegistrations; ++i)
                        writer.add(1, ++numbers[1], b.day);
                }
                const QDate date = FirstDay.addDays(desk == 1 && d >= closed ? d + 1 : d);
                for (int i = 0; i < RegistrationsPerDeskDay && filler > 0; ++i, --filler)
                    writer.add(desk, ++numbers[desk], date);
            }
        writer.flush();
        t.commit();
        b.colonne = writer.colonneRows();
        b.registrations = b.colonne / RowsPerRegistration;
    }
    b.dayBeforeClosed = closed > 0;
    if (b.dayBeforeClosed)
        b.aliases->insert(QStringLiteral("Chiusure"), {{"Cassa", 1},
                                                       {"NumeroChiusura", 1},
                                                       {"DataRegistrazione", b.day.addDays(-1)},
                                                       {"DaRegistrazione", 1},
                                                       {"ARegistrazione", closedUpTo}});
    return b;
}

ClosingReport dayReport(const QDate &day)
{
    return ClosingReport::of(DayClosing::read(1, day));
}

// The same reads as the closing, written directly (the day's rows reached as the closing reaches
// them, through the day's registrations by their key): the agency's name and rate, the
// registrations, the columns and the catalogue, what each registration moved, the settlement by
// registration and account with the accounts' names, the cheques, the card payments by terminal and
// circuit with the circuits' names and the desk's terminals, the cash threshold, the previous
// closing and the balances it left, the chain's head.
class BareQueries
{
public:
    explicit BareQueries(const QDate &day)
        : db(Database::of(FondoDat)), day(db.toStored(DateField, day)), agency(db.connection()),
          registrations(db.connection()), columns(db.connection()), catalogue(db.connection()),
          owed(db.connection()), settlement(db.connection()), account(db.connection()),
          cheques(db.connection()), cards(db.connection()), circuit(db.connection()),
          terminals(db.connection()), threshold(db.connection()), closing(db.connection()),
          balances(db.connection()), head(db.connection())
    {
        const QString days = QStringLiteral(
            "WITH d AS MATERIALIZED (SELECT Cassa, NumeroRegistrazione, DataRegistrazione FROM "
            "Movimenti WHERE Cassa = :Cassa AND DataRegistrazione = :Data%1) ");
        const QString dayRows = QStringLiteral(
            " FROM d CROSS JOIN %1 t WHERE t.Cassa = d.Cassa AND t.NumeroRegistrazione = "
            "d.NumeroRegistrazione AND t.DataRegistrazione = d.DataRegistrazione");
        const QString net =
            QStringLiteral("COALESCE(t.ColonnaEntrata, 0) - COALESCE(t.ColonnaUscita, 0)");
        prepare(agency, "SELECT DescrizioneAG, ValoreEuro FROM IntestazioneAgenzia ORDER BY RecId "
                        "LIMIT 1");
        prepare(registrations,
                "SELECT m.NumeroRegistrazione, m.CausaleMastrino, c.Descrizione, "
                "m.DescrizioneOperazione, m.Agente, m.TotaleOperazione, COALESCE(m.Storno, FALSE), "
                "COALESCE(m.Stornato, FALSE) FROM Movimenti m LEFT JOIN CausaliMastrino c ON "
                "c.Causale = m.CausaleMastrino WHERE m.Cassa = :Cassa AND m.DataRegistrazione = "
                ":Data ORDER BY m.NumeroRegistrazione");
        prepare(columns,
                days.arg(QString()) +
                    QStringLiteral("SELECT t.Colonna, SUM(CASE WHEN t.NumeroRegistrazione = 0 "
                                   "THEN %1 ELSE 0 END), SUM(CASE WHEN t.NumeroRegistrazione "
                                   "<> 0 THEN COALESCE(t.ColonnaEntrata, 0) ELSE 0 END), "
                                   "SUM(CASE WHEN t.NumeroRegistrazione <> 0 THEN "
                                   "COALESCE(t.ColonnaUscita, 0) ELSE 0 END)")
                        .arg(net) +
                    dayRows.arg(QLatin1String("Colonne")) + QStringLiteral(" GROUP BY t.Colonna"));
        prepare(catalogue, "SELECT Colonna, Descrizione, Visualizzazione FROM DsColonne");
        prepare(owed,
                days.arg(QString()) +
                    QStringLiteral("SELECT t.NumeroRegistrazione, SUM(%1), SUM(CASE WHEN "
                                   "t.Polizza = '99999999' AND t.Quietanza = '9999999999' THEN "
                                   "%1 ELSE 0 END)")
                        .arg(net) +
                    dayRows.arg(QLatin1String("Colonne")) +
                    QStringLiteral(" GROUP BY t.NumeroRegistrazione"));
        prepare(settlement,
                days.arg(QString()) +
                    QStringLiteral("SELECT t.NumeroRegistrazione, t.ABICAB, t.NumeroCC, "
                                   "t.CausaleMastrino, COUNT(*), SUM(COALESCE(t.ContanteEuro, 0)), "
                                   "SUM(COALESCE(t.ContanteLire, 0)), SUM(COALESCE(t.AssegnoEuro, "
                                   "0)), SUM(COALESCE(t.AssegnoLire, 0))") +
                    dayRows.arg(QLatin1String("Finanziario")) +
                    QStringLiteral(" GROUP BY t.NumeroRegistrazione, t.ABICAB, t.NumeroCC, "
                                   "t.CausaleMastrino"));
        prepare(account, "SELECT Descrizione FROM ContiCorrentiBancari WHERE ABI = ? AND CAB = ? "
                         "AND NumeroCC = ?");
        prepare(cheques,
                days.arg(QString()) +
                    QStringLiteral("SELECT t.ABI, t.CAB, t.Banca, t.Filiale, "
                                   "t.NumeroAssegno, t.TipoPagamento, t.DataAssegno, "
                                   "t.ImportoEuro, t.ImportoLire, t.NumeroRegistrazione, "
                                   "t.DataRegistrazione") +
                    dayRows.arg(QLatin1String("Assegni")) +
                    QStringLiteral(" ORDER BY t.ABI, t.CAB, t.NumeroRegistrazione, t.RecId"));
        prepare(cards, days.arg(QString()) +
                           QStringLiteral(
                               "SELECT t.Terminale, t.Circuito, SUM(CASE WHEN t.Importo < 0 THEN 0 "
                               "ELSE 1 END), SUM(CASE WHEN t.Importo < 0 THEN 1 ELSE 0 END), "
                               "SUM(COALESCE(t.Importo, 0))") +
                           dayRows.arg(QLatin1String("PagamentiCarta")) +
                           QStringLiteral(" GROUP BY t.Terminale, t.Circuito ORDER BY t.Terminale, "
                                          "t.Circuito"));
        prepare(circuit, "SELECT Descrizione FROM CircuitiCarta WHERE Circuito = ?");
        prepare(terminals, "SELECT Terminale, Descrizione FROM TerminaliPos");
        prepare(threshold, "SELECT SogliaChiusura FROM RegoleContante");
        prepare(closing, "SELECT NumeroChiusura, DataRegistrazione, ARegistrazione FROM Chiusure "
                         "WHERE Cassa = :Cassa AND DataRegistrazione < :Data ORDER BY "
                         "DataRegistrazione DESC, NumeroChiusura DESC LIMIT 1");
        prepare(balances, days.arg(QStringLiteral(" AND NumeroRegistrazione <= :Ultima")) +
                              QStringLiteral("SELECT t.Colonna, SUM(%1)").arg(net) +
                              dayRows.arg(QLatin1String("Colonne")) +
                              QStringLiteral(" GROUP BY t.Colonna"));
        prepare(head, "SELECT Progressivo, Sigillo FROM SigilliRegistrazioni WHERE Cassa = ? AND "
                      "NumeroRegistrazione = ? AND DataRegistrazione = ? ORDER BY Progressivo "
                      "DESC LIMIT 1");
    }

    // Reads every row and every value; the sum only keeps the reads from being left out.
    double run()
    {
        double sum = 0;
        sum += readAll(agency, false);
        int last = 0;
        bindDay(registrations);
        exec(registrations);
        while (registrations.next()) {
            last = registrations.value(0).toInt();
            sum += valuesOf(registrations, 8);
        }
        registrations.finish();
        for (QSqlQuery *q : {&columns, &catalogue, &owed})
            sum += readAll(*q, q != &catalogue);
        QSet<std::pair<QString, QString>> accounts;
        bindDay(settlement);
        exec(settlement);
        while (settlement.next()) {
            for (int i = 4; i < 9; ++i)
                sum += settlement.value(i).toDouble();
            const QString abiCab = settlement.value(1).toString();
            if (abiCab != Drawer && abiCab != Postal)
                accounts.insert({abiCab, settlement.value(2).toString()});
        }
        settlement.finish();
        for (const auto &[abiCab, number] : std::as_const(accounts)) {
            account.bindValue(0, abiCab.left(4));
            account.bindValue(1, abiCab.mid(4));
            account.bindValue(2, number);
            sum += readAll(account, false);
        }
        sum += readAll(cheques, true);
        QStringList circuits;
        bindDay(cards);
        exec(cards);
        while (cards.next()) {
            sum += valuesOf(cards, 5);
            circuits << cards.value(1).toString();
        }
        cards.finish();
        for (const QString &code : std::as_const(circuits)) {
            circuit.bindValue(0, code);
            sum += readAll(circuit, false);
        }
        sum += readAll(terminals, false) + readAll(threshold, false);
        bindDay(closing);
        exec(closing);
        if (closing.next()) {
            balances.bindValue(QStringLiteral(":Cassa"), 1);
            balances.bindValue(QStringLiteral(":Data"), closing.value(1));
            balances.bindValue(QStringLiteral(":Ultima"), closing.value(2));
            closing.finish();
            sum += readAll(balances, false);
        }
        closing.finish();
        head.bindValue(0, 1);
        head.bindValue(1, last);
        head.bindValue(2, day);
        return sum + readAll(head, false);
    }

private:
    // Forward-only has to be set before the query runs; it spares Qt from caching rows that are
    // read once and in order.
    void prepare(QSqlQuery &q, const QString &sql)
    {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw StoreError(q.lastError().text());
    }

    void bindDay(QSqlQuery &q)
    {
        q.bindValue(QStringLiteral(":Cassa"), 1);
        q.bindValue(QStringLiteral(":Data"), day);
    }

    static double valuesOf(const QSqlQuery &q, int fields)
    {
        double sum = 0;
        for (int i = 0; i < fields; ++i) {
            const QVariant v = q.value(i);
            sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
        }
        return sum;
    }

    double readAll(QSqlQuery &q, bool ofTheDay)
    {
        if (ofTheDay)
            bindDay(q);
        exec(q);
        double sum = 0;
        const int fields = q.record().count();
        while (q.next())
            sum += valuesOf(q, fields);
        q.finish();
        return sum;
    }

    static inline const FieldDef DateField{QStringLiteral("DataRegistrazione"), FieldType::Date, 0};
    Database &db;
    QVariant day;
    QSqlQuery agency, registrations, columns, catalogue, owed, settlement, account, cheques, cards,
        circuit, terminals, threshold, closing, balances, head;
};

double directSum(const QString &sql, const QDate &day)
{
    Database &db = Database::of(FondoDat);
    QSqlQuery q(db.connection());
    q.prepare(sql);
    q.bindValue(0, db.toStored({QStringLiteral("DataRegistrazione"), FieldType::Date, 0}, day));
    exec(q);
    q.next();
    return q.value(0).toDouble();
}

// Ends the process on the first mismatch, so no timing is printed for a report that differs from
// the books.
void check(bool holds, const char *what)
{
    if (!holds)
        qFatal("bench_closing: the report disagrees with the books: %s", what);
}

// The report's figures against the books', summed here straight from the tables.
void checkFigures(const Books &b)
{
    const DayClosing closing = DayClosing::read(1, b.day);
    const auto sum = [&](const char *sql) {
        return roundAmount(directSum(QString::fromLatin1(sql), b.day));
    };
    check(closing.registrations.size() == DayRegistrations, "registration count");
    check(closing.registrations.first().isCarryForward(), "carry-forward first");
    check(closing.sealFaults == 0 && closing.sealedLater.isEmpty(), "the day's seals hold");
    check(closing.head.sequence > 0, "the chain's head");
    check(closing.columnsTotal.entries ==
              sum("SELECT SUM(ColonnaEntrata) FROM Colonne WHERE Cassa = 1 "
                  "AND DataRegistrazione = ? AND NumeroRegistrazione <> 0"),
          "column entries total");
    check(closing.columnsTotal.exits ==
              sum("SELECT SUM(ColonnaUscita) FROM Colonne WHERE Cassa = 1 AND "
                  "DataRegistrazione = ? AND NumeroRegistrazione <> 0"),
          "column exits total");
    check(closing.registrationsTotal == sum("SELECT SUM(TotaleOperazione) FROM Movimenti WHERE "
                                            "Cassa = 1 AND DataRegistrazione = ?"),
          "registrations total");
    check(closing.settlement.total ==
              sum("SELECT SUM(COALESCE(ContanteEuro, 0) + COALESCE(AssegnoEuro, 0)) FROM "
                  "Finanziario WHERE Cassa = 1 AND DataRegistrazione = ?"),
          "settlement total");
    check(closing.cardsTotal == sum("SELECT SUM(Importo) FROM PagamentiCarta WHERE Cassa = 1 AND "
                                    "DataRegistrazione = ?") &&
              closing.settlement.cards == closing.cardsTotal && closing.terminals.size() == 2,
          "card payments");
    check(closing.chequeCount ==
              int(directSum(QStringLiteral("SELECT COUNT(*) FROM Assegni WHERE "
                                           "Cassa = 1 AND DataRegistrazione = ?"),
                            b.day)),
          "cheque count");
    check(closing.settlement.bankTransfers.size() == BankAccounts.size(),
          "accounts transferred to");
    check(!closing.largeCash.isEmpty(), "registrations taking much cash");
    check(closing.differences.isEmpty() && closing.difference == 0, "settlement covers the day");
    check(closing.previousClosing == (b.dayBeforeClosed ? 1 : 0), "the day before closed");
    check(dayReport(b.day).tables.size() > 1, "report tables");
}

// --- The plans of the report's statements ---------------------------------------------------

bool isRead(const QString &sql)
{
    const QString start = sql.trimmed().left(6).toUpper();
    return start == QLatin1String("SELECT") || start.startsWith(QLatin1String("WITH"));
}

// SQLite: every statement the report steps, taken by the engine's trace, then its EXPLAIN
// QUERY PLAN on the same connection.
void printSqlitePlans(const QDate &day)
{
    const QVariant handle = Database::of(FondoDat).connection().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    std::vector<std::string> statements;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            auto &seen = *static_cast<std::vector<std::string> *>(context);
            const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (std::find(seen.begin(), seen.end(), sql) == seen.end())
                seen.push_back(sql);
            return 0;
        },
        &statements);
    (void)dayReport(day);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    std::printf("plans of the day's report, SQLite:\n");
    for (const std::string &sql : statements) {
        if (!isRead(QString::fromStdString(sql)))
            continue;
        std::printf("%s\n", sql.c_str());
        sqlite3_stmt *plan = nullptr;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) !=
            SQLITE_OK)
            qFatal("EXPLAIN QUERY PLAN: %s", sqlite3_errmsg(db));
        std::map<int, int> depth; // by the plan row's id
        while (sqlite3_step(plan) == SQLITE_ROW) {
            const int id = sqlite3_column_int(plan, 0);
            const int parent = sqlite3_column_int(plan, 1);
            depth[id] = parent == 0 ? 1 : depth[parent] + 1;
            std::printf("%*s%s\n", 2 * depth[id], "",
                        reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
        }
        sqlite3_finalize(plan);
    }
    std::fflush(stdout);
}

// PostgreSQL: the plan of every statement the server runs for the report, as auto_explain logs
// it into the throw-away server's log, first plan of each text. Returns text -> plan.
std::map<QString, QString> postgresPlans(const QDate &day, int runs)
{
    const QString logFile = qEnvironmentVariable("DESK_TEST_PG_LOG");
    Database &books = Database::of(FondoDat);
    for (const char *setting :
         {"LOAD 'auto_explain'", "SET auto_explain.log_min_duration = 0",
          "SET auto_explain.log_nested_statements = on", "SET auto_explain.log_format = text"})
        books.exec(QString::fromLatin1(setting));
    const qint64 from = QFile(logFile).size();
    for (int i = 0; i < runs; ++i)
        (void)dayReport(day);
    books.exec(QStringLiteral("SET auto_explain.log_min_duration = -1"));
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        qFatal("the server's log %s cannot be read", qPrintable(logFile));
    // An entry: "... LOG:  duration: ... plan:", then "\tQuery Text: ...", then the plan's lines,
    // each opened by a tab.
    std::map<QString, QString> plans;
    QString text;
    QString plan;
    const auto keep = [&] {
        if (!text.isEmpty() && isRead(text))
            plans[text] = plan; // the plan of the last run: a kept statement's steady plan
        text.clear();
        plan.clear();
    };
    for (const QByteArray &raw : log.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.contains(QLatin1String("LOG:  duration:"))) {
            keep();
        } else if (line.startsWith(QLatin1String("\tQuery Text: "))) {
            // A statement the driver prepared shows as its PREPARE.
            static const QRegularExpression prepared(QStringLiteral("^PREPARE \\S+ AS "));
            text = line.mid(13).trimmed().remove(prepared);
        } else if (line.startsWith(QLatin1Char('\t')) && !text.isEmpty()) {
            plan += QStringLiteral("  ") + line.mid(1) + QLatin1Char('\n');
        } else if (!line.startsWith(QLatin1Char('\t'))) {
            keep();
        }
    }
    keep();
    return plans;
}

void printPostgresPlans(const QDate &day, const char *statistics)
{
    // The kept statements of a connection may change plan from their sixth run on: the first
    // run's plans, then those of the seventh where they differ.
    Database::closeAll();
    const std::map<QString, QString> first = postgresPlans(day, 1);
    Database::closeAll();
    const std::map<QString, QString> later = postgresPlans(day, 7);
    std::printf("plans of the day's report, PostgreSQL, %s:\n", statistics);
    for (const auto &[text, plan] : first) {
        std::printf("%s\n%s", qPrintable(text), qPrintable(plan));
        const auto kept = later.find(text);
        if (kept != later.end() && kept->second != plan)
            std::printf(" from its seventh run:\n%s", qPrintable(kept->second));
    }
    std::fflush(stdout);
}

// --- The statements of one report --------------------------------------------------------

// SQLite: the statements a piece of work runs, each counted as the engine starts it.
int sqliteStatements(const std::function<void()> &work)
{
    const QVariant handle = Database::of(FondoDat).connection().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    int count = 0;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *, void *) {
            ++*static_cast<int *>(context);
            return 0;
        },
        &count);
    work();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return count;
}

// PostgreSQL: the statements the server runs for a piece of work (each one a round trip: a
// simple query, or the execution of a prepared one) and the time it spends on them, as the
// server's log tells them with every statement's duration logged.
struct ServerStatements
{
    int count = 0;
    double milliseconds = 0;
};

ServerStatements postgresStatements(const std::function<void()> &work)
{
    const QString logFile = qEnvironmentVariable("DESK_TEST_PG_LOG");
    Database &books = Database::of(FondoDat);
    books.exec(QStringLiteral("SET log_min_duration_statement = 0"));
    const qint64 from = QFile(logFile).size();
    work();
    books.exec(QStringLiteral("SET log_min_duration_statement = -1"));
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        qFatal("the server's log %s cannot be read", qPrintable(logFile));
    static const QRegularExpression entry(
        QStringLiteral("LOG:  duration: ([0-9.]+) ms  (statement|execute|parse|bind)"));
    ServerStatements statements;
    for (const QByteArray &raw : log.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch() || line.contains(QLatin1String("log_min_duration_statement")))
            continue;
        statements.milliseconds += match.captured(1).toDouble();
        const QString kind = match.captured(2);
        if (kind == QLatin1String("statement") || kind == QLatin1String("execute"))
            ++statements.count;
    }
    return statements;
}

void printStatements(Engine engine, const QDate &day, BareQueries &bare)
{
    const auto report = [&] { (void)dayReport(day); };
    const auto bareRun = [&] { (void)bare.run(); };
    if (engine == Engine::Sqlite) {
        std::printf("  statements of one closing report, SQLite: %d (bare aggregate queries: %d)\n",
                    sqliteStatements(report), sqliteStatements(bareRun));
    } else {
        const ServerStatements measured = postgresStatements(report);
        const ServerStatements baseline = postgresStatements(bareRun);
        std::printf("  statements of one closing report, PostgreSQL: %d, %.1f ms in the server "
                    "(bare aggregate queries: %d, %.1f ms)\n",
                    measured.count, measured.milliseconds, baseline.count, baseline.milliseconds);
    }
    std::fflush(stdout);
}

// --- The figures -----------------------------------------------------------------------------

// The report against the bare queries over the main books.
void compareWithBare(const Books &b, const char *statistics)
{
    using desk::bench::Sample;
    BareQueries bare(b.day);
    for (int i = 0; i < 3; ++i) { // the statements prepared and the pages read
        (void)dayReport(b.day);
        (void)bare.run();
    }
    printStatements(b.engine, b.day, bare);
    const desk::bench::PairTimes times = desk::bench::runPairs(
        15, nullptr, [&] { (void)dayReport(b.day); }, [&] { (void)bare.run(); });
    const std::string on =
        std::string(engineName(b.engine)) + (statistics ? std::string(", ") + statistics : "");
    desk::bench::printTimes("closing report, " + on, times.measured);
    desk::bench::printTimes("bare aggregate queries, " + on, times.baseline);
    const auto clock = b.engine == Engine::Sqlite ? &Sample::cpu : &Sample::wall;
    desk::bench::printAim("closing report / bare aggregate queries, " + on, 1.3, true,
                          times.ratio(clock));
    // The bare queries leave out what the report must do besides them: verify the day's seals.
    // Here the bare queries, then the day's seals verified as the books' check verifies them.
    const desk::bench::PairTimes sealed = desk::bench::runPairs(
        15, nullptr, [&] { (void)dayReport(b.day); },
        [&] {
            (void)bare.run();
            (void)desk::posting::verifySeals(1, b.day);
        });
    desk::bench::printTimes("bare aggregate queries and the day's seal check, " + on,
                            sealed.baseline);
    desk::bench::printAim("closing report / bare aggregate queries and the day's seal check, " + on,
                          1.3, true, sealed.ratio(clock));
}

// The day's report on books of so many registrations, the median of a few runs in seconds.
double dayReportSeconds(Engine engine, int registrations)
{
    const Books b = fill(engine, registrations);
    if (engine == Engine::Postgres)
        Database::of(FondoDat).exec(QStringLiteral("ANALYZE"));
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        desk::bench::Stopwatch watch;
        (void)dayReport(b.day);
        times.push_back(engine == Engine::Sqlite ? watch.elapsed().cpu : watch.elapsed().wall);
    }
    return desk::bench::median(times);
}

void runEngine(Engine engine)
{
    const bool plans = qEnvironmentVariableIntValue("DESK_BENCH_CLOSING_PLANS") == 1;
    {
        const Books b =
            fill(engine, (colonneRows() + RowsPerRegistration - 1) / RowsPerRegistration);
        checkFigures(b);
        std::printf("%s: Colonne rows: %d (DESK_BENCH_CLOSING_ROWS sets another number), day "
                    "closed: desk 1, %s, %d registrations\n",
                    engineName(engine), b.colonne, qPrintable(b.day.toString(Qt::ISODate)),
                    DayRegistrations);
        if (engine == Engine::Sqlite) {
            if (plans)
                printSqlitePlans(b.day);
            compareWithBare(b, nullptr);
        } else {
            if (plans)
                printPostgresPlans(b.day, "without statistics");
            compareWithBare(b, "without statistics");
            Database::of(FondoDat).exec(QStringLiteral("ANALYZE"));
            if (plans)
                printPostgresPlans(b.day, "analyzed");
            compareWithBare(b, "analyzed");
        }
        Database::closeAll();
    }
    // The day costs the same whatever the books hold besides it.
    QList<int> sizes{10000, 100000};
    if (qEnvironmentVariableIntValue("DESK_BENCH_CLOSING_MILLION") == 1)
        sizes << 1000000;
    const double small = dayReportSeconds(engine, sizes.first());
    std::printf("  closing report of one day, %s, books of %7d registrations: %.4f s\n",
                engineName(engine), sizes.first(), small);
    for (int i = 1; i < sizes.size(); ++i) {
        const double big = dayReportSeconds(engine, sizes[i]);
        std::printf("  closing report of one day, %s, books of %7d registrations: %.4f s\n",
                    engineName(engine), sizes[i], big);
        desk::bench::printAim(
            QStringLiteral("closing report of one day %1/10k, %2")
                .arg(sizes[i] == 1000000 ? QStringLiteral("1M") : QStringLiteral("100k"),
                     QLatin1String(engineName(engine)))
                .toStdString(),
            1.2, true, big / small);
    }
    if (sizes.size() == 2)
        std::printf("  (DESK_BENCH_CLOSING_MILLION=1: books of a million registrations too)\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The figures are read by scripts: a decimal point whatever the operator's locale.
    std::setlocale(LC_NUMERIC, "C");
    const QString only = qEnvironmentVariable("DESK_BENCH_CLOSING_ENGINE").toLower();
    if (only.isEmpty() || only == QLatin1String("sqlite"))
        runEngine(Engine::Sqlite);
    if (only.isEmpty() || only == QLatin1String("postgresql")) {
        if (TempAliases::postgresAvailable())
            runEngine(Engine::Postgres);
        else
            std::printf("PostgreSQL: no test server (scripts/test-postgres.sh), not measured\n");
    }
    Database::closeAll();
    return 0;
}
