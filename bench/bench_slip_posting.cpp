// Posting one slipdesk registration paid in cash into books that already hold a million column rows
// and a million bill rows, against the bare sqlite3 C API doing the same work: the same books rows,
// counter and seal in one durable transaction with every value bound, then the work tables emptied
// and the next header laid out. Two shapes: ten policies of three bills each; one policy of two
// bills. In pairs within one run (see PairedRun.h). Arguments: [pairs] [--instructions]: the
// instructions per posting too, counted under callgrind (InstructionCount.h).

#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "slipdesk/SlipDeskData.h"
#include "slipdesk/SlipDeskWindow.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include "BareSqlite.h"
#include "BareWorkTables.h"
#include "InstructionCount.h"
#include "PairedRun.h"
#include "PostingBooks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace desk::store;

namespace {

// Applies to Colonne and to Titoli separately, so the books start with two million history rows in
// all.
constexpr int HistoryRows = 1000000;
constexpr int HistoryBillsPerRegistration = 3;

// What a registration collects: policies of bills of 10 each, all paid in cash.
struct SlipShape
{
    // The defaults match the larger shape in Shapes, which sets both values itself.
    int policies = 10;
    int billsPerPolicy = 3;
    // Ten policies of three bills come to 300, one policy of two bills to 20. Both sides use this
    // as the cash paid, so it must stay in step with the 10 written per bill.
    double total() const { return 10.0 * policies * billsPerPolicy; }
};

using Books =
    desk::bench::PostingBooks<desk::slipdesk::SlipDeskData, desk::slipdesk::SlipDeskWindow>;

// Prepares the books once. Later calls return the same open object without filling the history or
// appending a header again.
Books &books()
{
    static Books b;
    if (b.isOpen())
        return b;
    // A single column is enough, because each bill on both sides is booked under ASSI.
    b.open().insert(
        "DsColonne",
        {{"Colonna", "ASSI"}, {"Descrizione", "ASSICURAZIONI"}, {"Visualizzazione", 1}});
    Database &db = Database::of(FondoDat);
    // This fill and the next take the same row count and the same bills per registration, so the
    // history of columns and the history of bills have the same layout.
    desk::bench::fillHistory(
        db,
        "INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, Colonna, "
        "Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
        "CausaleMastrino) VALUES (1, ?, '2020-01-01', 'ASSI', '00001234', "
        "'0000000001', 'STORICO', 10.5, 0, 'MO30')",
        HistoryRows, HistoryBillsPerRegistration);
    desk::bench::fillHistory(
        db,
        "INSERT INTO Titoli (Cassa, NumeroRegistrazione, DataRegistrazione, Polizza, "
        "Quietanza, Ramo, Scadenza, DataIncasso, Premio, Mora, Cognome, Esito) VALUES "
        "(1, ?, '2020-01-01', '00001234', '0000000001', '13', '2020-01-01', "
        "'2020-01-01', 10.5, 0, 'STORICO', 'I')",
        HistoryRows, HistoryBillsPerRegistration);
    b.openScreen();
    // composeRegistration() sets a header value without opening the table or appending a row, so
    // the first registration depends on the header row started here.
    b.dm->header().open();
    b.dm->header().append();
    return b;
}

// The rows the screens would leave: policies and bills as typed, the drawer paid in cash.
void composeRegistration(desk::slipdesk::SlipDeskData &dm, const SlipShape &shape)
{
    dm.header().setValue("CausaleMastrino", "MO30");
    // These handles are local and are opened afresh for each registration. The header and the
    // drawer are reached through dm instead, so they are the program's own tables.
    Table policies(FondoDatLocale, "PolizzeTmp.DB");
    Table bills(FondoDatLocale, "TitoliTmp.DB");
    policies.open();
    bills.open();
    for (int p = 0; p < shape.policies; ++p) {
        // Pads to eight digits: p = 0 gives 00000001, the same text policyNumber(0) gives on the
        // bare side.
        const QString policy = QString::number(p + 1).rightJustified(8, '0');
        policies.append();
        policies.setValue("Polizza", policy);
        policies.setValue("Descrizione", "ROSSI MARIO");
        // The policy's amount has to equal the sum of its bills below: three bills of 10 make 30.
        policies.setValue("Importo", 10.0 * shape.billsPerPolicy);
        policies.post();
        for (int n = 0; n < shape.billsPerPolicy; ++n) {
            bills.append();
            bills.setValue("Polizza", policy);
            // Bill numbers start again at 1 for each policy, so a bill is told apart only by
            // policy and number together.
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
    Table &drawer = dm.settlementTables().drawer();
    drawer.open();
    // Edits the drawer's current row and appends none, so a row is expected to be there already.
    drawer.edit();
    drawer.setValue("ContanteEuro", shape.total());
    drawer.post();
    // Called last, once the policy and bill rows are posted, so that the totals are worked out
    // from the complete set.
    dm.refreshBillTotals();
}

// The bare side: the same books rows, counter and seal through the sqlite3 C API with every value
// bound, then the slip's work tables emptied once each and the next header laid out.
class BareSlipPosting
{
public:
    // The books must be open by now, since the sqlite path comes from their settings. The Titoli
    // insert is prepared on the books connection, so it takes part in the same transaction as the
    // other books rows.
    BareSlipPosting()
        : m_books(Database::of(FondoDat).settings().sqliteFile()),
          m_work(desk::bench::copyWorkTables(), false),
          m_titoli(m_books.connection,
                   "INSERT INTO Titoli (Cassa, NumeroRegistrazione, DataRegistrazione, "
                   "Polizza, Quietanza, Ramo, Scadenza, Zona, DataIncasso, Premio, Mora, "
                   "NumeroIp, Cognome, R23, Esito) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?)"),
          m_workBegin(m_work, "BEGIN"),
          m_workCommit(m_work, "COMMIT"), m_empty{{{m_work, "DELETE FROM ColonneTmp"},
                                                   {m_work, "DELETE FROM AssegniTmp"},
                                                   {m_work, "DELETE FROM CassettoTmp"},
                                                   {m_work, "DELETE FROM FinanziarioTmp"},
                                                   {m_work, "DELETE FROM PolizzeTmp"},
                                                   {m_work, "DELETE FROM TitoliTmp"},
                                                   {m_work, "DELETE FROM MovimentiTmp"}}},
          m_header(m_work, "INSERT INTO MovimentiTmp (Cassa, NumeroRegistrazione, "
                           "DataRegistrazione, Agente, Zona, CausaleMastrino, CausaleC, ImpR, "
                           "AliR, DescrizioneOperazione) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
        // Gives m_date its first value, which the first post() needs for its keys.
        layOut();
    }

    // Writes one Movimenti and one Finanziario row, plus a Colonne and a Titoli row for each bill.
    // That makes 62 rows for ten policies of three bills and 6 for one policy of two.
    void post(const SlipShape &shape)
    {
        const desk::bench::BareClock clock = desk::bench::BareClock::read();
        const std::string none, reason = "MO30", payer = "ROSSI MARIO", column = "ASSI";
        std::string sealed;
        const int number = m_books.beginAndTakeNumber();
        // Binds desk 1, the number just taken and the date, which lead the column list of each
        // insert. Returning by value keeps the row alive after the temporary it was built from is
        // gone.
        const auto keyed = [&](desk::bench::BareStatement &insert, const char *table) {
            return std::move(desk::bench::BareRow(insert, sealed, table) << 1 << number << m_date);
        };
        (keyed(m_books.movimenti, "Movimenti")
         << none << none << reason << none << shape.total() << none << none << clock.today
         << clock.now << "Inc.Quiet." + payer << 0 << 0)
            .insert();
        // The policy text is built once per policy and the bill text once per bill; both then go
        // into the Colonne row and the Titoli row, which keeps the two tables matched on policy
        // and bill.
        for (int p = 0; p < shape.policies; ++p) {
            const std::string policy = policyNumber(p);
            for (int n = 0; n < shape.billsPerPolicy; ++n) {
                const std::string bill = billNumber(n);
                (keyed(m_books.colonne, "Colonne")
                 << column << policy << bill << payer << 10.0 << 0.0 << none << reason)
                    .insert();
                (keyed(m_titoli, "Titoli")
                 << policy << bill << std::string("13") << std::string("2024-12-01") << none
                 << m_date << 10.0 << 0.0 << none << payer << none << std::string("I"))
                    .insert();
            }
        }
        (keyed(m_books.finanziario, "Finanziario")
         << std::string("000000001") << std::string("00000000000000000000") << 1 << reason
         << clock.today << clock.today << 0.0 << shape.total() << 0.0 << 0.0)
            .insert();
        // Must stay between the last insert and the commit: sealed is handed to each row before
        // this, and the seal has to become durable together with those rows.
        m_books.seal.write(1, number, m_date, sealed);
        m_books.commit.run();
        // Runs after the commit, so the work tables are emptied only once the books hold the
        // registration. It also replaces m_date, which is no longer needed for this one.
        layOut();
    }

private:
    // Pads p + 1 to eight digits, so p = 9 gives 00000010. The number may have eight digits at
    // most, as the unsigned subtraction would wrap round beyond that.
    static std::string policyNumber(int p)
    {
        const std::string n = std::to_string(p + 1);
        return std::string(8 - n.size(), '0') + n;
    }
    // Same padding to ten digits, so b = 2 gives 0000000003.
    static std::string billNumber(int b)
    {
        const std::string n = std::to_string(b + 1);
        return std::string(10 - n.size(), '0') + n;
    }

    void layOut()
    {
        // Number and date are copied before the reset, which ends the read and leaves the
        // statement ready for the next call.
        m_books.next.step();
        const int next = m_books.next.columnInt(0) + 1;
        m_date = m_books.next.columnText(1);
        m_books.next.reset();
        // Groups the seven deletes and the header insert into one commit on the work connection.
        m_workBegin.run();
        // ColonneTmp is emptied along with the rest, and no column rows are put back: the header
        // is all that is laid out for the next slip.
        for (desk::bench::BareStatement &empty : m_empty)
            empty.run();
        const std::string none;
        m_header.bind(1, 1);
        m_header.bind(2, next);
        m_header.bind(3, m_date);
        // Of parameters 4 to 10 only the sixth, CausaleMastrino, gets a value, the same MO30 that
        // composeRegistration() sets in the header.
        for (int i = 4; i <= 10; ++i)
            m_header.bind(i, i == 6 ? std::string("MO30") : none);
        m_header.run();
        m_workCommit.run();
    }

    // The connections come before the statements that use them. Construction follows this order
    // and destruction reverses it, so each statement is gone before its connection closes.
    desk::bench::BareBooks m_books;
    desk::bench::BareConnection m_work;
    desk::bench::BareStatement m_titoli, m_workBegin, m_workCommit;
    std::array<desk::bench::BareStatement, 7> m_empty;
    desk::bench::BareStatement m_header;
    // Carries the date from one layOut() to the following post(), where it keys the rows and the
    // seal and also fills DataIncasso.
    std::string m_date;
};

// Each entry is policies, then bills per policy. main loops over this list and takes the name at
// the same index, so a new shape needs a name too.
const std::vector<SlipShape> Shapes{{10, 3}, {1, 2}};
const std::vector<std::string> ShapeNames{"10 policies of 3 bills, cash",
                                          "1 policy of 2 bills, cash"};
// Goes both to the posting runs and to the ratio report, which have to agree on how many pairs
// were counted.
constexpr int CountedPairs = 10;

} // namespace

int main(int argc, char **argv)
{
    // Has no effect on the platform choice unless it is set before the application object is
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::frame::DeskApplication app(argc, argv);
    const desk::bench::CountedRun counted = desk::bench::CountedRun::fromArguments(argc, argv);
    const bool instructions = desk::bench::hasArgument(argc, argv, "--instructions");
    // Without a leading number the run makes 60 pairs; 0, a negative-free text such as abc, or
    // anything else atoi reads as 0 gives 1 pair.
    const int pairs = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 60;
    Books &b = books();
    {
        // Built after books() has opened the database, and destroyed at the end of this block,
        // ahead of the release below.
        BareSlipPosting bare;
        for (size_t s = 0; s < Shapes.size(); ++s) {
            const SlipShape &shape = Shapes[s];
            // The shape is captured by reference and serves both sides, so the program and the
            // bare posting of a pair collect the same policies and bills.
            desk::bench::runPostingShape(
                counted, CountedPairs, pairs, "slipdesk",
                {int(s), ShapeNames[s],
                 std::to_string(HistoryRows) + " column and bill rows in the books", 3},
                [&] { composeRegistration(*b.dm, shape); },
                [&] { desk::test::postUnattended(*b.dm); }, [&] { bare.post(shape); });
        }
    }
    b.release();
    // Only the number of pairs is passed on, since the history size is a constant here. A counted
    // child does not print.
    if (instructions && !counted.isChild())
        desk::bench::printInstructionRatios({QString::number(pairs)}, CountedPairs, ShapeNames);
    return 0;
}
