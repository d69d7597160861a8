// Workstations posting on one cash desk at once keep the books whole, and a posting that finds
// the agency record held beyond its lock wait fails cleanly and posts on a retry.
// DESK_STRESS_POSTINGS sets the postings per workstation (default 60; 250 for the long run).

#include "Workstation.h"

#include "closedesk/RecordedClosing.h"

#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/WorkingDay.h"
#include "tests/rowdesk/RowDeskFixture.h"
#include "tests/support/BooksInvariants.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include <QSet>
#include <QtTest>

#include <memory>

using namespace desk::store;
using desk::test::BooksInvariants;
using desk::test::RowDeskFixture;
using desk::test::TempAliases;
using desk::test::Workstation;

namespace {

constexpr int Workstations = 4;

// Another connection to the books that takes the agency record and keeps it until released.
class AgencyLock
{
public:
    AgencyLock() : m_db(Database::openExtra(FondoDat, QStringLiteral("agency-lock")))
    {
        if (m_db->driver() == Driver::Sqlite) {
            m_db->exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            m_db->exec(QStringLiteral("BEGIN"));
            m_db->exec(QStringLiteral("SELECT NumRegCassa1 FROM IntestazioneAgenzia FOR UPDATE"));
        }
    }
    void release() { m_db->exec(QStringLiteral("ROLLBACK")); }

private:
    std::unique_ptr<Database> m_db;
};

} // namespace

class ConcurrentDesksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fourWorkstationsOnOneDesk_data() { TempAliases::addEngineRows(); }
    void fourWorkstationsOnOneDesk()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const int postings = desk::test::stressSetting("DESK_STRESS_POSTINGS", 60);
        TempAliases books(engine);
        Workstation::prepareBooks(books);

        std::vector<std::unique_ptr<Workstation>> workstations;
        for (int w = 0; w < Workstations; ++w)
            workstations.push_back(std::make_unique<Workstation>(books, 60000));
        // Every fifth registration is reversed at once: the reversals take their numbers under
        // the same lock, among the other workstations' postings.
        constexpr int ReverseEvery = 5;
        for (auto &w : workstations)
            w->start(postings, 0, ReverseEvery);
        const int perWorkstation = postings + postings / ReverseEvery;
        QList<int> reported;
        for (auto &w : workstations) {
            QVERIFY(w->waitForFinished(900000));
            QVERIFY(w->exitedCleanly());
            QCOMPARE(w->reported().size(), perWorkstation);
            reported += w->reported();
        }

        // No two workstations were told the same number.
        QCOMPARE(QSet<int>(reported.cbegin(), reported.cend()).size(),
                 Workstations * perWorkstation);
        BooksInvariants books1(1);
        books1.expectShape(Workstation::shape()).expectPosted(reported);
        const QStringList broken = books1.violations();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        QCOMPARE(books1.postedCount(), Workstations * perWorkstation);
        QCOMPARE(books1.reversedCount(), Workstations * (postings / ReverseEvery));
    }

    // Two workstations on the same books, each on its own desk: the first without a desk of its
    // own (the agency's, desk 1), the second with CASSA=2. Each desk is numbered from 1 without
    // the other's numbers, each is closed over its own registrations, and the working date they
    // share moves on only once both are closed.
    void twoWorkstationsOnTwoDesks_data() { TempAliases::addEngineRows(); }
    void twoWorkstationsOnTwoDesks()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const int postings = desk::test::stressSetting("DESK_STRESS_POSTINGS", 60) / 2;
        TempAliases books(engine);
        Workstation::prepareBooks(books);
        Workstation agencyDesk(books, 60000);
        Workstation deskTwo(books, 60000, QStringLiteral("2"));
        agencyDesk.start(postings);
        deskTwo.start(postings);
        QList<int> numbers;
        for (int n = 1; n <= postings; ++n)
            numbers << n;
        for (const int desk : {1, 2}) {
            Workstation &w = desk == 1 ? agencyDesk : deskTwo;
            QVERIFY(w.waitForFinished(900000));
            QVERIFY(w.exitedCleanly());
            QCOMPARE(w.reported(), numbers);
            BooksInvariants invariants(desk);
            invariants.expectShape(Workstation::shape()).expectPosted(numbers);
            const QStringList broken = invariants.violations();
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
            QCOMPARE(invariants.postedCount(), postings);
        }

        const QDate day = desk::suite::workingDate(1);
        const desk::closedesk::RecordedClosing first =
            desk::closedesk::RecordedClosing::record(1, day, {});
        QCOMPARE(first.number, 1);
        QCOMPARE(first.firstRegistration, 1);
        QCOMPARE(first.lastRegistration, postings);
        const desk::suite::WorkingDayMove early =
            desk::suite::openNextWorkingDay(1, day.addDays(1));
        QVERIFY(!early.moved());
        QVERIFY2(early.refusal.startsWith(QStringLiteral("La cassa 2 ha registrazioni")),
                 qPrintable(early.refusal));
        const desk::closedesk::RecordedClosing second =
            desk::closedesk::RecordedClosing::record(2, day, {});
        QCOMPARE(second.number, 1);
        QCOMPARE(second.lastRegistration, postings);
        QVERIFY(desk::suite::openNextWorkingDay(1, day.addDays(1)).moved());
        QCOMPARE(desk::suite::workingDate(2), day.addDays(1));
    }

    void postingOutwaitedByAHeldRecordRetries_data() { TempAliases::addEngineRows(); }
    void postingOutwaitedByAHeldRecordRetries()
    {
        QFETCH(TempAliases::Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        RowDeskFixture f(QStringLiteral("NO"), engine);
        f.typeHeader("VS01", "GIROCONTO", "12");
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        f.key(Qt::Key_F2); // squared: straight to confirmation

        // Held longer than the posting's lock wait: the posting gives up with nothing written.
        AgencyLock lock;
        StoreError::Kind kind = StoreError::Kind::Generic;
        try {
            desk::test::postUnattended(f.dm());
        } catch (const StoreError &error) {
            kind = error.kind();
        }
        QCOMPARE(kind, StoreError::Kind::RecordLocked);
        lock.release();
        QCOMPARE(f.count("Movimenti"), 0);
        QCOMPARE(f.counter(), 41);
        QCOMPARE(f.count("ColonneTmp", 42), 5); // the registration is still there to post
        QStringList broken = BooksInvariants(1, 41).violations();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));

        // The retry posts it whole under the next number.
        QCOMPARE(desk::test::postUnattended(f.dm()), 42);
        broken = BooksInvariants(1, 41).expectShape({2, 0, 0}).expectPosted({42}).violations();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        QCOMPARE(f.counter(), 42);
    }
};

DESK_WORKSTATION_TEST_MAIN(ConcurrentDesksTest)

#include "tst_concurrent_desks.moc"
