#pragma once

// The monkey case shared by the programs: seeds from KeyboardMonkey, every other one with the
// accounting link on, played into a fresh fixture's main screen, books checked afterwards.

#include "settlement/SquaringDialog.h"
#include "tests/support/BooksInvariants.h"
#include "tests/support/KeyboardMonkey.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace desk::test {

inline void addMonkeyRows(const QList<quint32> &defaultSeeds)
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("flagCoge");
    for (quint32 seed : KeyboardMonkey::seeds(defaultSeeds)) {
        // Every other seed with the accounting link on, so its screens get keys too.
        const QString flagCoge = seed % 2 ? QStringLiteral("NO") : QStringLiteral("SI");
        QTest::addRow("seed %u, collegamento contabile %s", seed, qPrintable(flagCoge))
            << seed << flagCoge;
    }
}

// Counts the squaring questions answered with Forza: only those registrations may be posted
// with their settlement short of or beyond what they owe.
class ForcedSquaringCount : public QObject
{
public:
    ForcedSquaringCount() { qApp->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            if (auto *question = qobject_cast<settlement::SquaringDialog *>(watched))
                m_count += question->m_choice == posting::SquaringChoice::Forza;
        return false;
    }

private:
    int m_count = 0;
};

// Fixture: built from the accounting link, shows its main screen as screen(); prepare, if
// given, finishes it before the keys; books, if given, tunes the check of the books.
template <class Fixture>
void playMonkey(const std::function<void(Fixture &)> &prepare = {},
                const std::function<void(BooksInvariants &)> &books = {})
{
    QFETCH(quint32, seed);
    QFETCH(QString, flagCoge);
    int posted = 0;
    ForcedSquaringCount forced;
    KeyboardMonkey monkey(
        [flagCoge, &prepare] {
            auto fixture = std::make_shared<Fixture>(flagCoge);
            if (prepare)
                prepare(*fixture);
            return std::shared_ptr<QWidget>(fixture, &fixture->screen());
        },
        [&posted, &books, &forced] {
            BooksInvariants check(1, 41);
            check.allowForcedSquarings(forced.count());
            if (books)
                books(check);
            posted = check.postedCount();
            return check.violations();
        });
    const QStringList faults = monkey.play(seed, KeyboardMonkey::keyCount(1500));
    qInfo("%d registrations posted, %d message boxes", posted, int(monkey.boxes().size()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

} // namespace desk::test
