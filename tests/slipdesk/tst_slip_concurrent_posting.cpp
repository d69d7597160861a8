// Two workstations collecting premium bills on the same cash desk at the same time never share a
// number, and every registration is whole: each posting takes its number under the lock of the
// agency record.

#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "slipdesk/SlipDeskData.h"
#include "slipdesk/SlipDeskWindow.h"
#include "tests/support/ConcurrentPosting.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include <QSqlQuery>
#include <QtTest>

using namespace desk::store;

namespace {

// One workstation: its own work tables, the shared books, one policy with one bill posted again
// and again.
int postRegistrations(int count)
{
    desk::test::ModalAnswerer answers; // "posted under number ..." notices
    desk::slipdesk::SlipDeskData dm;
    desk::slipdesk::SlipDeskWindow screen(dm);
    dm.header().open();
    dm.header().append();
    for (int i = 0; i < count; ++i) {
        // Typed rows, without the window that asks for them.
        Table policies(FondoDatLocale, "PolizzeTmp.DB");
        policies.open();
        policies.append();
        policies.setValue("Polizza", "00001234");
        policies.setValue("Descrizione", "ROSSI MARIO");
        policies.setValue("Importo", 10.0);
        policies.post();
        Table bills(FondoDatLocale, "TitoliTmp.DB");
        bills.open();
        bills.append();
        bills.setValue("Polizza", "00001234");
        bills.setValue("Quietanza", QString::number(i).rightJustified(10, '0'));
        bills.setValue("Ramo", "13");
        bills.setValue("Premio", 10.0);
        bills.setValue("Esito", "A");
        bills.setValue("Colonna", "ASSI");
        bills.post();
        dm.refreshBillTotals();
        desk::test::postUnattended(dm);
    }
    return 0;
}

} // namespace

class SlipConcurrentPostingTest : public desk::test::PostingRaceTest
{
    Q_OBJECT
protected:
    void prepareBooks(desk::test::TempAliases &books) override
    {
        books.insert(
            "DsColonne",
            {{"Colonna", "ASSI"}, {"Descrizione", "ASSICURAZIONI"}, {"Visualizzazione", 1}});
    }
    // Every registration whole: its bill and its two column rows.
    void checkRegistrations(int postings) override
    {
        QSqlQuery q(Database::of(FondoDat).connection());
        QVERIFY(q.exec("SELECT COUNT(*), COUNT(DISTINCT NumeroRegistrazione) FROM Titoli"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), postings);
        QCOMPARE(q.value(1).toInt(), postings);
        QVERIFY(q.exec("SELECT COUNT(*) FROM Colonne"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2 * postings);
    }
};

DESK_POSTING_TEST_MAIN(SlipConcurrentPostingTest, postRegistrations)

#include "tst_slip_concurrent_posting.moc"
