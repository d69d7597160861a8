// A workstation killed in the middle of its postings leaves the books whole: a registration is
// either all there or not there at all, and every posting that returned is there.
// DESK_STRESS_KILLS sets the number of kills at random moments (default 8 per engine);
// DESK_STRESS_SEED repeats a run.

#include "Workstation.h"

#include "runtime/frame/DeskApplication.h"
#include "tests/support/BooksInvariants.h"
#include "tests/support/TempAliases.h"

#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

using desk::test::BooksInvariants;
using desk::test::TempAliases;
using desk::test::Workstation;

namespace {

// Longer than any posting's wait for the agency record held by a process not yet reaped.
constexpr int LockWaitMs = 30000;

QString brokenBooks(const Workstation &workstation)
{
    return BooksInvariants(1)
        .expectShape(Workstation::shape())
        .expectPosted(workstation.reported())
        .violations()
        .join(QLatin1Char('\n'));
}

} // namespace

class CrashConsistencyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedBeforeEachStatementOfAPosting_data() { TempAliases::addEngineRows(); }
    void killedBeforeEachStatementOfAPosting()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        TempAliases books(engine);
        Workstation::prepareBooks(books);
        Workstation workstation(books, LockWaitMs);

        // Cut at statement 1, 2, ... of a posting until the posting runs to its end. The cut
        // registration is absent up to its commit and whole from there on.
        int statements = 0;
        int dropped = 0;
        int kept = 0;
        for (int at = 1; at <= 500 && statements == 0; ++at) {
            const int postedBefore = BooksInvariants(1).postedCount();
            workstation.start(2, at);
            QVERIFY(workstation.waitForFinished(120000));
            const QString broken = brokenBooks(workstation);
            QVERIFY2(
                broken.isEmpty(),
                qPrintable(
                    QStringLiteral("ucciso prima dell'istruzione %1:\n%2").arg(at).arg(broken)));
            if (workstation.exitedCleanly()) {
                statements = at - 1;
                break;
            }
            QVERIFY2(workstation.killed(), qPrintable(QStringLiteral("istruzione %1").arg(at)));
            const int cutPosted = BooksInvariants(1).postedCount() - postedBefore - 1;
            QVERIFY2(cutPosted == 0 || cutPosted == 1, qPrintable(QString::number(cutPosted)));
            QVERIFY2(
                cutPosted == 1 || kept == 0,
                qPrintable(
                    QStringLiteral("istruzione %1: registrazione persa dopo il commit").arg(at)));
            ++(cutPosted == 1 ? kept : dropped);
        }
        QVERIFY2(statements > 0, "the posting was never run to its end");
        QVERIFY(dropped > 0);
        QVERIFY(kept > 0);
        qInfo("posting cut before each of its %d statements: %d before its commit, %d after",
              statements, dropped, kept);
    }

    void killedAtRandomMoments_data() { TempAliases::addEngineRows(); }
    void killedAtRandomMoments()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const int kills = desk::test::stressSetting("DESK_STRESS_KILLS", 8);
        const quint32 seed = qEnvironmentVariableIsSet("DESK_STRESS_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("DESK_STRESS_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("DESK_STRESS_SEED=%u, %d kills", seed, kills);
        QRandomGenerator random(seed);
        TempAliases books(engine);
        Workstation::prepareBooks(books);
        Workstation workstation(books, LockWaitMs);

        for (int k = 0; k < kills; ++k) {
            // Killed once it is posting, at any point of a posting, of a reversal (every second
            // registration is reversed at once) or between two.
            const qsizetype before = workstation.reported().size();
            workstation.start(0, 0, 2);
            QVERIFY(QTest::qWaitFor([&] { return workstation.reported().size() > before; }, 60000));
            QThread::msleep(random.bounded(200));
            workstation.kill();
            QVERIFY(workstation.killed());
            const QString broken = brokenBooks(workstation);
            QVERIFY2(
                broken.isEmpty(),
                qPrintable(
                    QStringLiteral("seme %1, uccisione %2:\n%3").arg(seed).arg(k + 1).arg(broken)));
        }
    }
};

DESK_WORKSTATION_TEST_MAIN(CrashConsistencyTest)

#include "tst_crash_consistency.moc"
