// Two workstations posting on the same cash desk at the same time never share a number: each
// posting takes its number under the lock of the agency record.

#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/ConcurrentPosting.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include <QtTest>

using namespace desk::store;

namespace {

// One workstation: its own work tables, the shared books, a registration posted again and again.
int postRegistrations(int count)
{
    desk::test::ModalAnswerer answers; // an error box is answered, never waited on
    desk::rowdesk::RowDeskData dm;
    desk::rowdesk::RowDeskWindow screen(dm);
    for (int i = 0; i < count; ++i) {
        Table &rows = dm.columnRows();
        rows.first();
        rows.setValue("ColonnaEntrata", 10.0);
        rows.post();
        screen.computeSquaring();
        desk::test::postUnattended(dm);
    }
    return 0;
}

} // namespace

class ConcurrentPostingTest : public desk::test::PostingRaceTest
{
    Q_OBJECT
protected:
    void prepareBooks(desk::test::TempAliases &books) override
    {
        books.insert(
            "DsColonne",
            {{"Colonna", "AGEN"}, {"Descrizione", "AGENZIA GENERALE"}, {"Visualizzazione", 1}});
    }
};

DESK_POSTING_TEST_MAIN(ConcurrentPostingTest, postRegistrations)

#include "tst_concurrent_posting.moc"
