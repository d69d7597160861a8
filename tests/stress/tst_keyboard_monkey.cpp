// rowdesk's main screen under seeded random keys from the operator's key set, its modal windows
// and message boxes included: no crash, no hang, no internal message of the store, books whole.
// DESK_MONKEY_SEEDS ("7,12,40") and DESK_MONKEY_KEYS make the long runs.

#include "MonkeyCase.h"

#include "runtime/frame/DeskApplication.h"
#include "tests/rowdesk/RowDeskFixture.h"

using desk::test::RowDeskFixture;

class KeyboardMonkeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomKeysOnRowDesk_data()
    {
        desk::test::addMonkeyRows({1, 2, 3, 4, 5, 6, 9, 10, 12, 13, 17, 18});
    }
    void randomKeysOnRowDesk() { desk::test::playMonkey<RowDeskFixture>(); }
};

int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv);
    KeyboardMonkeyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard_monkey.moc"
