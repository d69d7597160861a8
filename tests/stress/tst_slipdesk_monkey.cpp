// slipdesk's main screen under seeded random keys from the operator's key set, the bill window,
// the squaring and the message boxes included: no crash, no hang, no internal message of the
// store, books whole. DESK_MONKEY_SEEDS ("7,12,40") and DESK_MONKEY_KEYS make the long runs.

#include "MonkeyCase.h"

#include "runtime/frame/DeskApplication.h"
#include "tests/slipdesk/SlipDeskFixture.h"

using desk::test::SlipDeskFixture;

namespace {

// F9 after F2 on an empty list posts a registration with nothing in it.
void allowEmptyRegistrations(desk::test::BooksInvariants &books)
{
    books.allowEmptyRegistrations();
}

} // namespace

class SlipDeskMonkeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomKeysOnSlipDesk_data() { desk::test::addMonkeyRows({1, 2, 3, 4}); }
    void randomKeysOnSlipDesk()
    {
        desk::test::playMonkey<SlipDeskFixture>({}, allowEmptyRegistrations);
    }
};

int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv);
    SlipDeskMonkeyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_slipdesk_monkey.moc"
