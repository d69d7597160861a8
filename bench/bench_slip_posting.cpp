// Posting one slipdesk registration (ten policies of three bills each and a cash drawer) into books
// that already hold a million column rows and a million bill rows, against a bare SQLite
// transaction that makes the same inserts and counter update in the same run.

#include "slipdesk/SlipDeskData.h"
#include "slipdesk/SlipDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/TempAliases.h"

#include "PostingBooks.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <memory>

using namespace desk::store;

namespace {

constexpr int HistoryRows = 1000000;
constexpr int Policies = 10;
constexpr int BillsPerPolicy = 3;

using Books = desk::bench::PostingBooks<desk::slipdesk::SlipDeskData, desk::slipdesk::SlipDeskWindow>;

Books &books()
{
    static Books b;
    if (b.isOpen())
        return b;
    b.open().insert("DsColonne",
                    {{"Colonna", "ASSI"}, {"Descrizione", "ASSICURAZIONI"}, {"Visualizzazione", 1}});
    Database &db = Database::of(FondoDat);
    desk::bench::FillHistory(
        db,
        "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, "
        "Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
        "CausaleMastrino) VALUES (1, ?, '2020-01-01', 'ASSI', '00001234', "
        "'0000000001', 'STORICO', 10.5, 0, 'MO30')",
        HistoryRows, BillsPerPolicy);
    desk::bench::FillHistory(
        db,
        "INSERT INTO Titoli (Cassa, NumeroRegistrazione, DataRegistrazione, Polizza, "
        "Quietanza, Ramo, Scadenza, DataIncasso, Premio, Mora, Cognome, Esito) VALUES "
        "(1, ?, '2020-01-01', '00001234', '0000000001', '13', '2020-01-01', "
        "'2020-01-01', 10.5, 0, 'STORICO', 'I')",
        HistoryRows, BillsPerPolicy);
    b.openScreen();
    b.dm->headerWork.open();
    b.dm->headerWork.append();
    return b;
}

// The rows the screens would leave: policies and bills as typed, the drawer paid in cash.
void composeRegistration(desk::slipdesk::SlipDeskData &dm)
{
    dm.headerWork.setValue("CausaleMastrino", "MO30");
    Table policies(FondoDatLocale, "PolizzeTmp.DB");
    Table bills(FondoDatLocale, "TitoliTmp.DB");
    policies.open();
    bills.open();
    for (int p = 0; p < Policies; ++p) {
        const QString policy = QString::number(p + 1).rightJustified(8, '0');
        policies.append();
        policies.setValue("Polizza", policy);
        policies.setValue("Descrizione", "ROSSI MARIO");
        policies.setValue("Importo", 30.0);
        policies.post();
        for (int n = 0; n < BillsPerPolicy; ++n) {
            bills.append();
            bills.setValue("Polizza", policy);
            bills.setValue("Quietanza", QString::number(n + 1).rightJustified(10, '0'));
            bills.setValue("Ramo", "13");
            bills.setValue("Scadenza", QDate(2024, 12, 1));
            bills.setValue("Premio", 10.0);
            bills.setValue("Mora", 0.0);
            bills.setValue("Esito", "I");
            bills.setValue("Colonna", "ASSI");
            bills.post();
        }
    }
    Table &drawer = dm.drawerWork;
    drawer.open();
    drawer.edit();
    drawer.setValue("ContanteEuro", 300.0);
    drawer.post();
    dm.RefreshBillTotals();
}

void BM_PostSlipRegistration(benchmark::State &state)
{
    Books &b = books();
    for (auto _ : state) {
        state.PauseTiming();
        composeRegistration(*b.dm);
        state.ResumeTiming();
        b.dm->PostRegistration(desk::posting::SquaringChoice::Forza, QString(), b.dm->RegistrationTotal);
    }
}

void BM_BareSqliteTransaction(benchmark::State &state)
{
    books(); // the same books, the million column and bill rows included
    Database &db = Database::of(FondoDat);
    QSqlQuery mov(db.connection()), col(db.connection()), tit(db.connection()),
        fin(db.connection()), counter(db.connection()), read(db.connection());
    mov.prepare("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, "
                "CausaleMastrino, TotaleOperazione, DataOperazione, OraOperazione, "
                "DescrizioneOperazione, Storno, Stornato) VALUES (2, ?, '2024-12-14', 'MO30', 300, "
                "'2024-12-14', '10:00:00', 'Inc.Quiet.ROSSI MARIO', 0, 0)");
    col.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, "
                "Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
                "CausaleMastrino) VALUES (2, ?, '2024-12-14', 'ASSI', '00000001', '0000000001', "
                "'ROSSI MARIO', 10, 0, 'MO30')");
    tit.prepare("INSERT INTO Titoli (Cassa, NumeroRegistrazione, DataRegistrazione, Polizza, "
                "Quietanza, Ramo, Scadenza, DataIncasso, Premio, Mora, Cognome, Esito) VALUES "
                "(2, ?, '2024-12-14', '00000001', '0000000001', '13', '2024-12-01', '2024-12-14', "
                "10, 0, 'ROSSI MARIO', 'I')");
    fin.prepare("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, ABICAB, "
                "NumeroCC, Ragioneria, CausaleMastrino, DataValuta, DataEC, ContanteLire, "
                "ContanteEuro, AssegnoLire, AssegnoEuro) VALUES (2, ?, '2024-12-14', '000000001', "
                "'0', 1, 'MO30', '2024-12-14', '2024-12-14', 0, 300, 0, 0)");
    read.prepare("SELECT NumRegCassa2 FROM IntestazioneAgenzia");
    counter.prepare("UPDATE IntestazioneAgenzia SET NumRegCassa2 = ?");
    for (auto _ : state) {
        Transaction t(db);
        read.exec();
        read.next();
        const int number = read.value(0).toInt() + 1;
        read.finish();
        mov.bindValue(0, number);
        mov.exec();
        for (int i = 0; i < Policies * BillsPerPolicy; ++i) {
            col.bindValue(0, number);
            col.exec();
            tit.bindValue(0, number);
            tit.exec();
        }
        fin.bindValue(0, number);
        fin.exec();
        counter.bindValue(0, number);
        counter.exec();
        t.commit();
    }
}

BENCHMARK(BM_PostSlipRegistration)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_BareSqliteTransaction)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::suite::DeskApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    desk::bench::RatioReporter reporter(desk::bench::RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("slip posting / bare SQLite transaction (aim: 1.5 or less)",
                        "BM_PostSlipRegistration/iterations:100",
                        "BM_BareSqliteTransaction/iterations:100");
    benchmark::Shutdown();
    books().release();
    return 0;
}
