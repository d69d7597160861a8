// Closing a cash desk's day: the day read from the books and laid out as the report's tables,
// against the bare aggregate queries over the same day in the same run (the same joins, filters and
// groupings, prepared once with QSqlQuery, their rows read and nothing built from them). The books
// are SQLite with a million Colonne rows over four desks and many days, three per registration,
// with their registrations, settlement rows and cheques; the day closed is desk 1's with 2,000
// registrations. DESK_BENCH_CLOSING_ROWS sets another number of Colonne rows (the default is
// 1,000,000) for a quick run. Then the same day's report on books of 10,000 registrations and
// of 100,000 (DESK_BENCH_CLOSING_MILLION=1: a million), and their ratio: the day's report costs
// the same whatever the size of the books.

#include "closedesk/ClosingReport.h"
#include "closedesk/DayClosing.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/Values.h"
#include "tests/support/TempAliases.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace desk::store;
using desk::closedesk::ClosingReport;
using desk::closedesk::DayClosing;
using desk::suite::roundAmount;

namespace {

constexpr int Desks = 4;
constexpr int RegistrationsPerDeskDay = 400; // the other days
constexpr int DayRegistrations = 2000;       // the day closed, its carry-forward included
constexpr int RowsPerRegistration = 3;
constexpr int CatalogueColumns = 10;
const QDate FirstDay(2025, 1, 2);
const QString Drawer = QStringLiteral("000000001");
const QString Postal = QStringLiteral("000100001");
const QStringList BankAccounts{QStringLiteral("030690100"), QStringLiteral("020080300"),
                               QStringLiteral("050340110")};
const QStringList Banks{QStringLiteral("0306"), QStringLiteral("0200"), QStringLiteral("0503"),
                        QStringLiteral("0538"), QStringLiteral("0760"), QStringLiteral("1030")};

int colonneRows()
{
    const int fromEnv = qEnvironmentVariableIntValue("DESK_BENCH_CLOSING_ROWS");
    return fromEnv > 0 ? fromEnv : 1000000;
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

QString columnCode(int i)
{
    return QStringLiteral("C%1").arg(i % CatalogueColumns, 2, 10, QLatin1Char('0'));
}

struct Books
{
    std::unique_ptr<desk::test::TempAliases> aliases;
    QDate day; // desk 1's day that is closed
    int colonne = 0;
};

// Appends whole registrations through statements prepared once, all in the caller's transaction.
// The global index g varies what each registration holds: every seventh takes an exit on its
// last column, every fortieth a compensation; every fiftieth is settled by post, every third
// partly by bank transfer, every fifth with a cheque in the drawer.
class RegistrationWriter
{
public:
    explicit RegistrationWriter(Database &db)
        : movimento(db.connection()), colonna(db.connection()), finanziario(db.connection()),
          assegno(db.connection())
    {
        movimento.prepare(
            "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, Agente, "
            "CausaleMastrino, TotaleOperazione, DescrizioneOperazione) VALUES (?,?,?,?,?,?,?)");
        colonna.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                        "Colonna, Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, "
                        "ColonnaUscita, Spef, CausaleMastrino) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        finanziario.prepare("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, "
                            "DataRegistrazione, ABICAB, NumeroCC, CausaleMastrino, ContanteEuro, "
                            "AssegnoEuro) VALUES (?,?,?,?,?,?,?,?)");
        assegno.prepare("INSERT INTO Assegni (Cassa, NumeroRegistrazione, DataRegistrazione, ABI, "
                        "CAB, NumeroAssegno, TipoPagamento, DataAssegno, Banca, Filiale, "
                        "ImportoEuro) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    }

    void add(int desk, int number, const QDate &date)
    {
        const int g = m_next++;
        const QString day = date.toString(Qt::ISODate);
        const QString reason = QStringLiteral("VS0%1").arg(g % 5);
        double net = 0;
        for (int j = 0; j < RowsPerRegistration; ++j) {
            const bool exit = j == RowsPerRegistration - 1 && g % 7 == 0;
            // An exit is smaller than the entries it follows: the day's drawer never goes negative.
            const double amount =
                (exit ? 1 + g % 8 : 10 + (g * 7 + j * 13) % 500) + ((g + j) % 100) / 100.0;
            const bool compensation = j == RowsPerRegistration - 1 && g % 40 == 0;
            net += exit ? -amount : amount;
            const QVariantList row{desk,
                                   number,
                                   day,
                                   compensation ? QStringLiteral("AGEN") : columnCode(g + j * 3),
                                   compensation ? QStringLiteral("99999999")
                                                : QString::number(10000000 + g % 9973),
                                   compensation ? QStringLiteral("9999999999")
                                                : QStringLiteral("00000000%1").arg(j + 1),
                                   QStringLiteral("INCASSO PREMIO"),
                                   exit ? QVariant() : QVariant(amount),
                                   exit ? QVariant(amount) : QVariant(),
                                   QStringLiteral("S"),
                                   reason};
            bindAll(colonna, row);
        }
        net = roundAmount(net);
        bindAll(movimento, {desk, number, day, QStringLiteral("A%1").arg(g % 30), reason, net,
                            QStringLiteral("REGISTRAZIONE %1").arg(g)});
        if (g % 50 == 0) {
            settle(desk, number, day, Postal, QStringLiteral("12345678"), reason, net, 0);
            return;
        }
        double drawer = net;
        if (g % 3 == 0) {
            const double transfer = roundAmount(net / 2);
            const int account = (g / 3) % int(BankAccounts.size());
            settle(desk, number, day, BankAccounts[account], QStringLiteral("CC%1").arg(account),
                   reason, transfer, 0);
            drawer = roundAmount(net - transfer);
        }
        if (g % 5 != 0) {
            settle(desk, number, day, Drawer, QString(), reason, drawer, 0);
            return;
        }
        settle(desk, number, day, Drawer, QString(), reason, 0, drawer);
        const QString abi = Banks[g % Banks.size()];
        bindAll(assegno,
                {desk, number, day, abi,
                 QStringLiteral("%1").arg(g % 90000, 5, 10, QLatin1Char('0')), QString::number(g),
                 QStringLiteral("B"), day, QStringLiteral("BANCA %1").arg(abi),
                 QStringLiteral("FILIALE %1").arg(g % 20), drawer});
    }

    int colonneRows() const { return m_next * RowsPerRegistration; }

private:
    static void bindAll(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        exec(q);
    }

    void settle(int desk, int number, const QString &day, const QString &abiCab,
                const QString &account, const QString &reason, double cash, double cheques)
    {
        bindAll(finanziario, {desk, number, day, abiCab, account, reason, cash, cheques});
    }

    QSqlQuery movimento, colonna, finanziario, assegno;
    int m_next = 0;
};

void addCatalogues(desk::test::TempAliases &aliases)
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
}

// Day by day, desk by desk, in the order a desk posts; desk 1 skips the day closed on its filler
// days, which holds its own 2,000 registrations from number 0, the carry-forward, on.
void fill(Books &b, int registrations)
{
    b.aliases = std::make_unique<desk::test::TempAliases>();
    b.aliases->addAgency(1);
    addCatalogues(*b.aliases);
    int filler = std::max(0, registrations - DayRegistrations);
    const int days = std::max(1, (filler + Desks * RegistrationsPerDeskDay - 1) /
                                     (Desks * RegistrationsPerDeskDay));
    const int closed = days / 2;
    b.day = FirstDay.addDays(closed);
    Database &db = Database::of(FondoDat);
    Transaction t(db);
    RegistrationWriter writer(db);
    int numbers[Desks + 1] = {};
    for (int d = 0; d < days; ++d)
        for (int desk = 1; desk <= Desks; ++desk) {
            if (desk == 1 && d == closed) {
                writer.add(1, 0, b.day);
                for (int i = 1; i < DayRegistrations; ++i)
                    writer.add(1, ++numbers[1], b.day);
            }
            const QDate date = FirstDay.addDays(desk == 1 && d >= closed ? d + 1 : d);
            for (int i = 0; i < RegistrationsPerDeskDay && filler > 0; ++i, --filler)
                writer.add(desk, ++numbers[desk], date);
        }
    t.commit();
    b.colonne = writer.colonneRows();
}

Books &books()
{
    static Books b;
    if (!b.aliases)
        fill(b, (colonneRows() + RowsPerRegistration - 1) / RowsPerRegistration);
    return b;
}

// The day's report on books of so many registrations, the best of a few runs in seconds.
double dayReportSeconds(int registrations)
{
    Books b;
    fill(b, registrations);
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const ClosingReport report = ClosingReport::of(DayClosing::read(1, b.day));
        benchmark::DoNotOptimize(report.tables.size());
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    Database::closeAll();
    return best;
}

// The same reads as the closing, written directly: the agency's name and rate, the registrations,
// the columns and the catalogue, what each registration moved, the settlement by registration and
// account with the accounts' names, the cheques.
class BareQueries
{
public:
    explicit BareQueries(const QDate &day)
        : db(Database::of(FondoDat)), day(day.toString(Qt::ISODate)), agency(db.connection()),
          registrations(db.connection()), columns(db.connection()), catalogue(db.connection()),
          owed(db.connection()), settlement(db.connection()), account(db.connection()),
          cheques(db.connection())
    {
        const QString dayRows = QStringLiteral(
            " FROM Movimenti m CROSS JOIN %1 t WHERE t.Cassa = m.Cassa AND t.NumeroRegistrazione = "
            "m.NumeroRegistrazione AND t.DataRegistrazione = m.DataRegistrazione AND m.Cassa = "
            ":Cassa AND m.DataRegistrazione = :Data");
        const QString net =
            QStringLiteral("COALESCE(t.ColonnaEntrata, 0) - COALESCE(t.ColonnaUscita, 0)");
        prepare(agency, "SELECT DescrizioneAG, ValoreEuro FROM IntestazioneAgenzia ORDER BY RecId "
                        "LIMIT 1");
        prepare(registrations,
                "SELECT m.NumeroRegistrazione, m.CausaleMastrino, c.Descrizione, "
                "m.DescrizioneOperazione, m.Agente, m.TotaleOperazione FROM Movimenti m LEFT JOIN "
                "CausaliMastrino c ON c.Causale = m.CausaleMastrino WHERE m.Cassa = :Cassa AND "
                "m.DataRegistrazione = :Data ORDER BY m.NumeroRegistrazione");
        prepare(columns, QStringLiteral("SELECT t.Colonna, SUM(CASE WHEN t.NumeroRegistrazione = 0 "
                                        "THEN %1 ELSE 0 END), SUM(CASE WHEN t.NumeroRegistrazione "
                                        "<> 0 THEN COALESCE(t.ColonnaEntrata, 0) ELSE 0 END), "
                                        "SUM(CASE WHEN t.NumeroRegistrazione <> 0 THEN "
                                        "COALESCE(t.ColonnaUscita, 0) ELSE 0 END)")
                                 .arg(net) +
                             dayRows.arg(QLatin1String("Colonne")) +
                             QStringLiteral(" GROUP BY t.Colonna"));
        prepare(catalogue, "SELECT Colonna, Descrizione, Visualizzazione FROM DsColonne");
        prepare(owed, QStringLiteral("SELECT t.NumeroRegistrazione, SUM(%1), SUM(CASE WHEN "
                                     "t.Polizza = '99999999' AND t.Quietanza = '9999999999' THEN "
                                     "%1 ELSE 0 END)")
                              .arg(net) +
                          dayRows.arg(QLatin1String("Colonne")) +
                          QStringLiteral(" GROUP BY t.NumeroRegistrazione"));
        prepare(settlement,
                QStringLiteral("SELECT t.NumeroRegistrazione, t.ABICAB, t.NumeroCC, COUNT(*), "
                               "SUM(COALESCE(t.ContanteEuro, 0)), SUM(COALESCE(t.ContanteLire, "
                               "0)), SUM(COALESCE(t.AssegnoEuro, 0)), SUM(COALESCE(t.AssegnoLire, "
                               "0))") +
                    dayRows.arg(QLatin1String("Finanziario")) +
                    QStringLiteral(" GROUP BY t.NumeroRegistrazione, t.ABICAB, t.NumeroCC"));
        prepare(account, "SELECT Descrizione FROM ContiCorrentiBancari WHERE ABI = ? AND CAB = ? "
                         "AND NumeroCC = ?");
        prepare(cheques,
                QStringLiteral("SELECT t.ABI, t.CAB, t.Banca, t.Filiale, "
                               "t.NumeroAssegno, t.TipoPagamento, t.DataAssegno, "
                               "t.ImportoEuro, t.ImportoLire, t.NumeroRegistrazione") +
                    dayRows.arg(QLatin1String("Assegni")) +
                    QStringLiteral(" ORDER BY t.ABI, t.CAB, t.NumeroRegistrazione, t.RecId"));
    }

    // Reads every row and every value; the sum only keeps the reads from being left out.
    double run()
    {
        double sum = 0;
        sum += readAll(agency, false);
        for (QSqlQuery *q : {&registrations, &columns, &catalogue, &owed})
            sum += readAll(*q, q != &catalogue);
        QSet<std::pair<QString, QString>> accounts;
        bindDay(settlement);
        exec(settlement);
        while (settlement.next()) {
            for (int i = 3; i < 8; ++i)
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
        return sum + readAll(cheques, true);
    }

private:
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

    double readAll(QSqlQuery &q, bool ofTheDay)
    {
        if (ofTheDay)
            bindDay(q);
        exec(q);
        double sum = 0;
        const int fields = q.record().count();
        while (q.next())
            for (int i = 0; i < fields; ++i) {
                const QVariant v = q.value(i);
                sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
            }
        q.finish();
        return sum;
    }

    Database &db;
    QString day;
    QSqlQuery agency, registrations, columns, catalogue, owed, settlement, account, cheques;
};

double directSum(const QString &sql, const QDate &day)
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.prepare(sql);
    q.bindValue(0, day.toString(Qt::ISODate));
    exec(q);
    q.next();
    return q.value(0).toDouble();
}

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
    check(closing.chequeCount ==
              int(directSum(QStringLiteral("SELECT COUNT(*) FROM Assegni WHERE "
                                           "Cassa = 1 AND DataRegistrazione = ?"),
                            b.day)),
          "cheque count");
    check(closing.settlement.bankTransfers.size() == BankAccounts.size(),
          "accounts transferred to");
    check(closing.differences.isEmpty() && closing.difference == 0, "settlement covers the day");
    check(ClosingReport::of(closing).tables.size() > 1, "report tables");
}

void BM_ClosingReport(benchmark::State &state)
{
    const QDate day = books().day;
    for (auto _ : state) {
        const ClosingReport report = ClosingReport::of(DayClosing::read(1, day));
        benchmark::DoNotOptimize(report.tables.size());
    }
}

void BM_BareAggregateQueries(benchmark::State &state)
{
    BareQueries bare(books().day);
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.run());
}

BENCHMARK(BM_ClosingReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAggregateQueries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The figures are read by scripts: a decimal point whatever the operator's locale.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    const Books &b = books();
    checkFigures(b);
    std::printf("Colonne rows: %d (DESK_BENCH_CLOSING_ROWS sets another number), day closed: desk "
                "1, %s, %d registrations\n",
                b.colonne, qPrintable(b.day.toString(Qt::ISODate)), DayRegistrations);
    desk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("closing report / bare aggregate queries (aim: 1.3 or less)",
                        "BM_ClosingReport", "BM_BareAggregateQueries");
    benchmark::Shutdown();
    books().aliases.reset(); // the connections go before the application object
    Database::closeAll();
    // The day costs the same whatever the books hold besides it.
    const bool million = qEnvironmentVariableIntValue("DESK_BENCH_CLOSING_MILLION") == 1;
    const int large = million ? 1000000 : 100000;
    const double small = dayReportSeconds(10000);
    std::printf("closing report of one day, books of %7d registrations: %.4f s\n", 10000, small);
    const double big = dayReportSeconds(large);
    std::printf("closing report of one day, books of %7d registrations: %.4f s "
                "(DESK_BENCH_CLOSING_MILLION=1: a million)\n",
                large, big);
    std::printf("closing report of one day %s/10k (aim: 1.2 or less) %.2f\n",
                million ? "1M" : "100k", big / small);
    return 0;
}
