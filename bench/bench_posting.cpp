// Posting one rowdesk registration (five moved columns, a drawer, two transfers, three cheques)
// into books that already hold a million column rows, against the bare statements of the same
// work: the same books rows and counter move in one durable transaction, then the fewest
// work-table statements that lay out the next registration. Both run on cash desk 1, in pairs
// within one run (see PairedRun.h). Arguments: [pairs] [history rows].

#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"
#include "PostingBooks.h"
#include "RowDeskWork.h"

#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace desk::store;

namespace {

int HistoryRows = 1000000;

using Books = desk::bench::PostingBooks<desk::rowdesk::RowDeskData, desk::rowdesk::RowDeskWindow>;

Books &books()
{
    static Books b;
    if (b.isOpen())
        return b;
    desk::test::TempAliases &aliases = b.open();
    for (int i = 0; i < 5; ++i)
        aliases.insert("DsColonne", {{"Colonna", QString("C%1").arg(i)},
                                     {"Descrizione", "COLONNA"},
                                     {"Visualizzazione", i + 1}});
    desk::bench::FillHistory(
        Database::of(FondoDat),
        "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, "
        "Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, CausaleMastrino) "
        "VALUES (1, ?, '2020-01-01', 'AGEN', '00000000', '0000000000', 'STORICO', 10.5, 0, "
        "'VS01')",
        HistoryRows, 5);
    b.openScreen();
    return b;
}

// The bare statements, prepared once.
class BarePosting
{
public:
    BarePosting()
        : m_books(Database::of(FondoDat)), m_work(Database::of(FondoDatLocale)), m_counter(prepare(m_books,
              "UPDATE IntestazioneAgenzia SET NumRegCassa1 = NumRegCassa1 + 1 RETURNING NumRegCassa1")),
          m_mov(prepare(m_books, "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione, "
                                 "CausaleMastrino, TotaleOperazione, DataOperazione, OraOperazione, "
                                 "DescrizioneOperazione, Storno, Stornato) VALUES (1, ?, '2024-12-14', "
                                 "'VS01', 500, '2024-12-14', '10:00:00', 'BENCH', 0, 0)")),
          m_col(prepare(m_books, "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, "
                                 "Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
                                 "CausaleMastrino) VALUES (1, ?, '2024-12-14', 'AGEN', '00000000', "
                                 "'0000000000', 'BENCH', 100, 0, 'VS01')")),
          m_fin(prepare(m_books, "INSERT INTO Finanziario (Cassa, NumeroRegistrazione, DataRegistrazione, ABICAB, "
                                 "NumeroCC, Ragioneria, CausaleMastrino, DataValuta, DataEC, ContanteLire, "
                                 "ContanteEuro, AssegnoLire, AssegnoEuro) VALUES (1, ?, '2024-12-14', "
                                 "'000000001', '0', 1, 'VS01', '2024-12-14', '2024-12-14', 0, 50, 0, 150)")),
          m_chq(prepare(m_books, "INSERT INTO Assegni (Cassa, NumeroRegistrazione, DataRegistrazione, ABI, CAB, "
                                 "FlagDistinta, TipoPagamento, ImportoEuro) VALUES (1, ?, '2024-12-14', "
                                 "'0306', '01600', '0', 'B', 50)")),
          m_next(prepare(m_books, "SELECT NumRegCassa1, DataDiLavoro FROM IntestazioneAgenzia")),
          m_catalogue(prepare(m_books, "SELECT Colonna, Descrizione, Visualizzazione FROM DsColonne "
                                       "ORDER BY Visualizzazione, Colonna")),
          m_header(prepare(m_work, "INSERT INTO MovimentiTmp (Cassa, NumeroRegistrazione, DataRegistrazione) "
                                   "VALUES (1, ?, ?)")),
          m_row(prepare(m_work, "INSERT INTO ColonneTmp (Cassa, NumeroRegistrazione, DataRegistrazione, "
                                "Colonna, DsCol, Visualizzazione, Polizza, Quietanza) "
                                "VALUES (1, ?, ?, ?, ?, ?, '00000000', '0000000000')"))
    {
    }

    void post()
    {
        {
            Transaction t(m_books);
            run(m_counter);
            m_counter.next();
            const int number = m_counter.value(0).toInt();
            m_counter.finish();
            for (QSqlQuery *q : {&m_mov, &m_col, &m_col, &m_col, &m_col, &m_col, &m_fin, &m_fin, &m_fin,
                                 &m_chq, &m_chq, &m_chq}) {
                q->bindValue(0, number);
                run(*q);
            }
            t.commit();
        }
        Transaction t(m_work);
        for (const char *table : {"ColonneTmp", "AssegniTmp", "CassettoTmp", "FinanziarioTmp", "MovimentiTmp"})
            m_work.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        run(m_next);
        m_next.next();
        const int next = m_next.value(0).toInt() + 1;
        const QVariant date = m_next.value(1);
        m_next.finish();
        m_header.bindValue(0, next);
        m_header.bindValue(1, date);
        run(m_header);
        run(m_catalogue);
        while (m_catalogue.next()) {
            m_row.bindValue(0, next);
            m_row.bindValue(1, date);
            for (int i = 0; i < 3; ++i)
                m_row.bindValue(2 + i, m_catalogue.value(i));
            run(m_row);
        }
        m_catalogue.finish();
        t.commit();
    }

private:
    static QSqlQuery prepare(Database &db, const char *sql)
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.prepare(QString::fromLatin1(sql)))
            qFatal("%s: %s", sql, qPrintable(q.lastError().text()));
        return q;
    }
    static void run(QSqlQuery &q)
    {
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }

    Database &m_books;
    Database &m_work;
    QSqlQuery m_counter, m_mov, m_col, m_fin, m_chq, m_next, m_catalogue, m_header, m_row;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::suite::DeskApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    if (argc > 2)
        HistoryRows = std::max(0, std::atoi(argv[2]));
    Books &b = books();
    {
        BarePosting bare;
        for (int i = 0; i < 5; ++i) { // statements prepared and pages warm on both sides
            desk::bench::composeRegistration(*b.dm, *b.screen);
            b.dm->PostRegistration(500.0);
            bare.post();
        }
        const desk::bench::PairTimes times = desk::bench::runPairs(
            pairs, [&] { desk::bench::composeRegistration(*b.dm, *b.screen); }, [&] { b.dm->PostRegistration(500.0); },
            [&] { bare.post(); });
        std::printf("%d column rows in the books, %d pairs\n", HistoryRows, pairs);
        desk::bench::printTimes("posting", times.measured);
        desk::bench::printTimes("bare statements", times.baseline);
        desk::bench::printAim("posting / bare statements, CPU", 1.5, true, times.ratio(&desk::bench::Sample::cpu));
        desk::bench::printAim("posting / bare statements, wall", 1.5, true, times.ratio(&desk::bench::Sample::wall));
    }
    b.release();
    return 0;
}
