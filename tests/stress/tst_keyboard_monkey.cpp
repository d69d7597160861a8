// rowdesk's main screen under seeded random keys from the operator's key set, its modal windows
// and message boxes included: no crash, no hang, no internal message of the store, books whole.
// DESK_MONKEY_SEEDS ("7,12,40") and DESK_MONKEY_KEYS make the long runs.

#include "runtime/suite/DeskApplication.h"
#include "tests/columns/RowDeskFixture.h"
#include "tests/support/BooksInvariants.h"
#include "tests/support/KeyboardMonkey.h"

#include <QtTest>

using desk::test::BooksInvariants;
using desk::test::KeyboardMonkey;
using desk::test::RowDeskFixture;

class KeyboardMonkeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomKeysOnRowDesk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("flagCoge");
        for (quint32 seed : KeyboardMonkey::seeds({3, 6, 9, 10, 12, 13, 17, 18})) {
            // Every other seed with the accounting link on, so its screens get keys too.
            const QString flagCoge = seed % 2 ? QStringLiteral("NO") : QStringLiteral("SI");
            QTest::addRow("seed %u, collegamento contabile %s", seed, qPrintable(flagCoge))
                << seed << flagCoge;
        }
    }
    void randomKeysOnRowDesk()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, flagCoge);
        int posted = 0;
        KeyboardMonkey monkey(
            [flagCoge] {
                auto fixture = std::make_shared<RowDeskFixture>(flagCoge);
                return std::shared_ptr<QWidget>(fixture, &fixture->screen());
            },
            [&posted] {
                const BooksInvariants books(1, 41);
                posted = books.postedCount();
                return books.violations();
            });
        const QStringList faults = monkey.play(seed, KeyboardMonkey::keyCount(1500));
        qInfo("%d registrations posted, %d message boxes", posted, int(monkey.boxes().size()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    desk::suite::DeskApplication app(argc, argv);
    KeyboardMonkeyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard_monkey.moc"
