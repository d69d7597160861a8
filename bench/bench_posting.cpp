// Posting one rowdesk registration into books that already hold a million column rows, against
// the bare sqlite3 C API doing the same work: the same books rows, counter and seal in one durable
// transaction with every value bound, then the work tables emptied and laid out for the next
// registration. Two shapes: five moved columns with a drawer, two transfers and three cheques;
// two moved columns paid in cash. Both run on cash desk 1, in pairs within one run (see
// PairedRun.h). Arguments: [pairs] [history rows] [--instructions]: the instructions per posting
// too, counted under callgrind (InstructionCount.h).

#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include "BareSqlite.h"
#include "BareWorkTables.h"
#include "InstructionCount.h"
#include "PairedRun.h"
#include "PostingBooks.h"
#include "RowDeskWork.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace desk::store;

namespace {

// Starting default. main may overwrite it from the second argument, and must do so before the
// first call of books(), which fills the history once with whatever value stands here.
int historyRows = 1000000;

using Books = desk::bench::PostingBooks<desk::rowdesk::RowDeskData, desk::rowdesk::RowDeskWindow>;

// The first call opens the books, adds the column catalogue, fills the history and opens the
// screen. Later calls find the books open and return the same object, so the costly fill is not
// repeated.
Books &books()
{
    static Books b;
    if (b.isOpen())
        return b;
    desk::test::TempAliases &aliases = b.open();
    // Gives C0 to C4 the display positions 1 to 5. The bare side writes the same codes from
    // m_columns and its own ColonneTmp rows, so the two lists have to change together.
    for (int i = 0; i < 5; ++i)
        aliases.insert("DsColonne", {{"Colonna", QString("C%1").arg(i)},
                                     {"Descrizione", "COLONNA"},
                                     {"Visualizzazione", i + 1}});
    // The registration number is the one bound value, so history rows differ in nothing else.
    // Their column code AGEN is not one of the catalogue's C0 to C4.
    desk::bench::fillHistory(
        Database::of(FondoDat),
        "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, Polizza, "
        "Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, CausaleMastrino) "
        "VALUES (1, ?, '2020-01-01', 'AGEN', '00000000', '0000000000', 'STORICO', 10.5, 0, "
        "'VS01')",
        historyRows, 5);
    b.openScreen();
    return b;
}

// The bare side: the same books rows and counter move through the sqlite3 C API, every value
// bound, then the work tables emptied and laid out for the next registration as the program
// leaves them (the header, the catalogue's column rows given back their new-row values).
class BarePosting
{
public:
    // Needs the books already open, because it takes the path of the sqlite file from the live
    // FondoDat settings. The books statements run on one connection and the work table statements
    // on another, so each side has its own transaction.
    BarePosting()
        : m_books(Database::of(FondoDat).settings().sqliteFile()),
          m_work(desk::bench::copyWorkTables(), false),
          m_assegni(m_books.connection,
                    "INSERT INTO Assegni (Cassa, NumeroRegistrazione, DataRegistrazione, "
                    "ABI, CAB, NumeroAssegno, FlagDistinta, TipoPagamento, DataAssegno, "
                    "Banca, Filiale, ImportoLire, ImportoEuro) VALUES (?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?)"),
          m_workBegin(m_work, "BEGIN"),
          m_workCommit(m_work, "COMMIT"), m_empty{{{m_work, "DELETE FROM MovimentiTmp"},
                                                   {m_work, "DELETE FROM AssegniTmp"},
                                                   {m_work, "DELETE FROM CassettoTmp"},
                                                   {m_work, "DELETE FROM FinanziarioTmp"}}},
          m_resetRows(m_work, "UPDATE ColonneTmp SET Cassa = ?, NumeroRegistrazione = ?, "
                              "DataRegistrazione = ?, Polizza = ?, Quietanza = ?, "
                              "DescrizioneOperazione = NULL, ColonnaEntrata = NULL, "
                              "ColonnaUscita = NULL, Spef = NULL, CausaleMastrino = NULL, "
                              "SaldoColonna = NULL"),
          m_header(m_work, "INSERT INTO MovimentiTmp (Cassa, NumeroRegistrazione, "
                           "DataRegistrazione, Agente, Zona, CausaleMastrino, CausaleC, ImpR, "
                           "AliR, DescrizioneOperazione) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
        // The catalogue's five column rows, as the program lays them out.
        m_work.exec("DELETE FROM ColonneTmp");
        // For i = 0 this inserts position 1, code C0. The rows are inserted once and last the
        // whole run: layOut() updates them and does not delete them, which is why ColonneTmp is
        // missing from m_empty.
        for (int i = 0; i < 5; ++i) {
            const std::string sql = "INSERT INTO ColonneTmp (Visualizzazione, Colonna, DsCol) "
                                    "VALUES (" +
                                    std::to_string(i + 1) + ", 'C" + std::to_string(i) +
                                    "', 'COLONNA')";
            m_work.exec(sql.c_str());
        }
        // The first post() keys its rows with m_date, which is set nowhere but in layOut().
        layOut();
    }

    // Writes 12 books rows for the five-column shape (1 Movimenti, 5 Colonne, 3 Finanziario, 3
    // Assegni) and 4 for the cash shape (1, 2 and 1), besides counter and seal.
    void post(const desk::bench::RowDeskShape &shape)
    {
        const desk::bench::BareClock clock = desk::bench::BareClock::read();
        const std::string none, reason = "VS01", description = "BENCH";
        std::string sealed;
        const int number = m_books.beginAndTakeNumber();
        // Starts a row with the three key values each of these inserts lists first: desk, number,
        // date. The result is moved out by value, since the row built here is a temporary that
        // ends with the lambda. The shared sealed string goes into each row and later to the seal.
        const auto keyed = [&](desk::bench::BareStatement &insert, const char *table) {
            return std::move(desk::bench::BareRow(insert, sealed, table) << 1 << number << m_date);
        };
        // Each moved column carries 100, so five columns give 500 and two give 200. In the cash
        // shape the whole total goes into the Finanziario row below; otherwise that row takes 50
        // and 150.
        const double total = 100.0 * shape.movedColumns;
        (keyed(m_books.movimenti, "Movimenti")
         << none << none << reason << none << total << none << none << clock.today << clock.now
         << description << 0 << 0)
            .insert();
        // Indexes m_columns, so a shape may move at most five columns.
        for (int c = 0; c < shape.movedColumns; ++c) {
            (keyed(m_books.colonne, "Colonne")
             << m_columns[size_t(c)] << std::string("00000000") << std::string("0000000000")
             << description << 100.0 << 0.0 << none << reason)
                .insert();
        }
        (keyed(m_books.finanziario, "Finanziario")
         << std::string("000000001") << std::string("00000000000000000000") << 1 << reason
         << clock.today << clock.today << 0.0 << (shape.cashOnly ? total : 50.0) << 0.0
         << (shape.cashOnly ? 0.0 : 150.0))
            .insert();
        if (!shape.cashOnly) {
            // Both transfers reuse the statement that has just inserted the drawer row, and carry
            // zero in all four amounts.
            for (int i = 0; i < 2; ++i) {
                (keyed(m_books.finanziario, "Finanziario")
                 << std::string("030601600") << std::string("1000") << 1 << reason << none << none
                 << 0.0 << 0.0 << 0.0 << 0.0)
                    .insert();
            }
            // Three cheques of 50 make up the 150 put in the drawer row above.
            for (int i = 0; i < 3; ++i) {
                (keyed(m_assegni, "Assegni")
                 << std::string("0306") << std::string("01600") << none << std::string("0") << none
                 << none << none << none << 0.0 << 50.0)
                    .insert();
            }
        }
        // Comes after the last insert, because sealed has by then been through each row, and
        // before the commit, so that rows, counter and seal land in the same transaction.
        m_books.seal.write(1, number, m_date, sealed);
        m_books.commit.run();
        // Has to follow the seal and the commit: it replaces m_date, which the rows and the seal
        // of this registration share.
        layOut();
    }

private:
    // Reads the counter and date from the books, then resets the work tables and writes the next
    // header in one transaction on the work connection.
    void layOut()
    {
        // The values are copied out before the reset, as sqlite no longer guarantees a column's
        // value after it. The number read is raised by one for display in the work tables; post()
        // takes its own through beginAndTakeNumber().
        m_books.next.step();
        const int next = m_books.next.columnInt(0) + 1;
        m_date = m_books.next.columnText(1);
        m_books.next.reset();
        // Without an explicit transaction sqlite would commit each of the statements below
        // separately.
        m_workBegin.run();
        for (desk::bench::BareStatement &empty : m_empty)
            empty.run();
        // The update has no WHERE clause, so one run resets all five catalogue rows. Position,
        // code and DsCol are not in its SET list and keep their values.
        m_resetRows.bind(1, 1);
        m_resetRows.bind(2, next);
        m_resetRows.bind(3, m_date);
        m_resetRows.bind(4, std::string("00000000"));
        m_resetRows.bind(5, std::string("0000000000"));
        m_resetRows.run();
        const std::string none;
        m_header.bind(1, 1);
        m_header.bind(2, next);
        m_header.bind(3, m_date);
        // Parameters 4 to 10 follow the header's column list from Agente on: 6 is CausaleMastrino
        // and 10 is DescrizioneOperazione. The five others get the empty string.
        for (int i = 4; i <= 10; ++i)
            m_header.bind(i, i == 6 ? std::string("VS01") : i == 10 ? std::string("BENCH") : none);
        m_header.run();
        m_workCommit.run();
    }

    const std::vector<std::string> m_columns{"C0", "C1", "C2", "C3", "C4"};
    // Members are built in declaration order and destroyed in reverse. Both connections must stay
    // above the statements prepared on them, or a statement would be built on a connection that
    // does not exist yet.
    desk::bench::BareBooks m_books;
    desk::bench::BareConnection m_work;
    desk::bench::BareStatement m_assegni, m_workBegin, m_workCommit;
    std::array<desk::bench::BareStatement, 4> m_empty;
    desk::bench::BareStatement m_resetRows, m_header;
    // Set by layOut() and used by the next post(), so a registration carries the date read when
    // its work tables were laid out.
    std::string m_date;
};

// Each entry gives the moved columns, then whether it is cash only. ShapeNames is read with the
// same index, so the order must match.
const desk::bench::RowDeskShape Shapes[] = {{5, false}, {2, true}};
const std::vector<std::string> ShapeNames{"5 columns, drawer, transfers, cheques",
                                          "2 columns, cash only"};
constexpr int CountedPairs = 20;

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to be set
    // first. The screens then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::frame::DeskApplication app(argc, argv);
    const desk::bench::CountedRun counted = desk::bench::CountedRun::fromArguments(argc, argv);
    const bool instructions = desk::bench::hasArgument(argc, argv, "--instructions");
    // Arguments count by position, and one starting with a dash leaves the default. Text that is
    // not a number reads as 0 and is raised to 1 pair; for the history rows below, 0 is allowed.
    const int pairs = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 100;
    if (argc > 2 && argv[2][0] != '-')
        historyRows = std::max(0, std::atoi(argv[2]));
    Books &b = books();
    {
        // The inner block ends the bare side, with its statements and connections, before the
        // books are released.
        BarePosting bare;
        for (int s = 0; s < 2; ++s) {
            const desk::bench::RowDeskShape &shape = Shapes[s];
            // The three callbacks are, in order, composing the registration on the screen, posting
            // it through the program, and posting the same shape on the bare side.
            desk::bench::runPostingShape(
                counted, CountedPairs, pairs, "rowdesk",
                {s, ShapeNames[s], std::to_string(historyRows) + " column rows in the books", 5},
                [&] { desk::bench::composeRegistration(*b.dm, *b.screen, shape); },
                [&] { desk::test::postUnattended(*b.dm); }, [&] { bare.post(shape); });
        }
    }
    b.release();
    // A counted child skips the report, so the parent alone prints it. The pairs and history rows
    // are passed on as text, so that the same settings can be used for the counted runs.
    if (instructions && !counted.isChild())
        desk::bench::printInstructionRatios({QString::number(pairs), QString::number(historyRows)},
                                            CountedPairs, ShapeNames);
    return 0;
}
