// Posting one rowdesk registration (five moved columns, a drawer, two transfers, three cheques)
// into books that already hold a million column rows, against a bare SQLite transaction that makes
// the same inserts and counter update in the same run.

#include "columns/UDmColonne.h"
#include "columns/UFrmRowDesk.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/DeskApplication.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <cstdio>
#include <memory>

using namespace desk::store;

namespace {

constexpr int HistoryRows = 1000000;

struct Books
{
    std::unique_ptr<desk::test::TempAliases> aliases;
    std::unique_ptr<desk::columns::TDmColonne> dm;
    std::unique_ptr<desk::columns::TFrmRowDesk> screen;
    double storeSeconds = 0;
    double bareSeconds = 0;
};

Books &books()
{
    static Books b;
    if (b.aliases)
        return b;
    b.aliases = std::make_unique<desk::test::TempAliases>();
    b.aliases->addAgency(1, 0);
    for (int i = 0; i < 5; ++i)
        b.aliases->insert("DsColonne", {{"Colonna", QString("C%1").arg(i)}, {"Descrizione", "COLONNA"},
                                        {"Visualizzazione", i + 1}});
    Database &db = Database::of(FondoDat);
    {
        Transaction t(db);
        QSqlQuery q(db.connection());
        q.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, Quietanza,"
                  " DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, CausaleMastrino) "
                  "VALUES (1, ?, '2020-01-01', 'AGEN', '00000000', '0000000000', 'STORICO', 10.5, 0, 'VS01')");
        for (int i = 0; i < HistoryRows; ++i) {
            q.bindValue(0, 100000 + i / 5);
            q.exec();
        }
        t.commit();
    }
    b.dm = std::make_unique<desk::columns::TDmColonne>();
    b.screen = std::make_unique<desk::columns::TFrmRowDesk>(*b.dm);
    return b;
}

void releaseBooks()
{
    Books &b = books();
    b.screen.reset();
    b.dm.reset();
    b.aliases.reset();
}

void composeRegistration(desk::columns::TDmColonne &dm)
{
    Table &header = dm.TbMovimentiTmp;
    header.setValue("CausaleMastrino", "VS01");
    header.setValue("DescrizioneOperazione", "BENCH");
    Table &rows = dm.TbColonneTmp;
    for (rows.first(); !rows.eof(); rows.next()) {
        rows.edit();
        rows.setValue("ColonnaEntrata", 100.0);
        rows.post();
    }
    Table &drawer = dm.CassettoTmp;
    drawer.open();
    drawer.edit();
    drawer.setValue("ContanteEuro", 50.0);
    drawer.post();
    Table &transfers = dm.TbFinanziarioTmp;
    transfers.open();
    for (int i = 0; i < 2; ++i) {
        transfers.append();
        transfers.setValue("NumeroCC", "1000");
        transfers.setValue("ABICAB", "030601600");
        transfers.post();
    }
    Table &cheques = dm.TbAssegniTmp;
    cheques.open();
    for (int i = 0; i < 3; ++i) {
        cheques.append();
        cheques.setValue("ABI", "0306");
        cheques.setValue("CAB", "01600");
        cheques.setValue("ImportoEuro", 50.0);
        cheques.post();
    }
}

void BM_PostRegistration(benchmark::State &state)
{
    Books &b = books();
    for (auto _ : state) {
        state.PauseTiming();
        composeRegistration(*b.dm);
        state.ResumeTiming();
        b.dm->PostRegistration(500.0);
    }
}

void BM_BareSqliteTransaction(benchmark::State &state)
{
    books(); // the same books, a million column rows included
    Database &db = Database::of(FondoDat);
    QSqlQuery mov(db.connection()), col(db.connection()), fin(db.connection()), chq(db.connection()),
        counter(db.connection()), read(db.connection());
    mov.prepare("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, CausaleMastrino, "
                "TotaleOperazione, DataOperazione, OraOperazione, DescrizioneOperazione, Storno, Stornato) "
                "VALUES (2, ?, '2024-12-14', 'VS01', 500, '2024-12-14', '10:00:00', 'BENCH', 0, 0)");
    col.prepare("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, Quietanza, "
                "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, CausaleMastrino) "
                "VALUES (2, ?, '2024-12-14', 'AGEN', '00000000', '0000000000', 'BENCH', 100, 0, 'VS01')");
    fin.prepare("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, ABICAB, NumeroCC, "
                "Ragioneria, CausaleMastrino, DataValuta, DataEC, ContanteLire, ContanteEuro, AssegnoLire, "
                "AssegnoEuro) VALUES (2, ?, '2024-12-14', '000000001', '0', 1, 'VS01', '2024-12-14', "
                "'2024-12-14', 0, 50, 0, 150)");
    chq.prepare("INSERT INTO Assegni (Cassa, NumeroRegistrazione, DataRegistrazione, ABI, CAB, FlagDistinta, "
                "TipoPagamento, ImportoEuro) VALUES (2, ?, '2024-12-14', '0306', '01600', '0', 'B', 50)");
    read.prepare("SELECT NumRegCassa2 FROM IntestazioneAgenzia");
    counter.prepare("UPDATE IntestazioneAgenzia SET NumRegCassa2 = ?");
    for (auto _ : state) {
        Transaction t(db);
        read.exec();
        read.next();
        const int number = read.value(0).toInt() + 1;
        read.finish();
        for (QSqlQuery *q : {&mov, &col, &col, &col, &col, &col, &fin, &fin, &fin, &chq, &chq, &chq}) {
            q->bindValue(0, number);
            q->exec();
        }
        counter.bindValue(0, number);
        counter.exec();
        t.commit();
    }
}

BENCHMARK(BM_PostRegistration)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BareSqliteTransaction)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::suite::DeskApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    desk::bench::RatioReporter reporter(desk::bench::RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("posting / bare SQLite transaction (aim: 1.5 or less)", "BM_PostRegistration/iterations:200",
                        "BM_BareSqliteTransaction/iterations:200");
    benchmark::Shutdown();
    releaseBooks(); // the windows go before the application object
    return 0;
}
