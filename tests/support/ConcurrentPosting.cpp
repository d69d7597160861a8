/*
 * Starts this test program twice more as posting workstations on the same books and checks that
 * the numbers they drew form one unbroken run. The test method prepares the books, closes its own
 * connections, lets the processes run to their end and only then reads the result. A failed check
 * inside a helper returns from that helper alone, so the test asks after each one whether it has
 * already failed.
 */
#include "ConcurrentPosting.h"

#include "runtime/store/Database.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace desk::store;

namespace desk::test {

namespace {

constexpr int Workstations = 2;

void runWorkstations(const TempAliases &books)
{
    // Declared before the processes and therefore destroyed after them, so each work folder
    // outlives the process that uses it.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < Workstations; ++w) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        // a workstation waits for the other's posting
        const QString ini = books.workstationAliases(folders.back()->path(), 30000);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESK_ALIASES", ini);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        processes.push_back(std::move(p));
    }
    // Each workstation creates its own work tables before the race starts.
    for (auto &p : processes)
        p->start(QCoreApplication::applicationFilePath(),
                 {"--post", QString::number(PostingRaceTest::PerWorkstation)});
    // Waiting begins only once both are started; waiting in the start loop would run them one
    // after the other, with no race. Each wait lasts up to ten minutes.
    for (auto &p : processes) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitCode(), 0);
    }
}

// Four figures prove the run: with 400 postings, 400 rows, 400 distinct numbers, lowest 1 and
// highest 400 leave no room for a gap or a duplicate.
void checkNumbering(int postings)
{
    QSqlQuery q(Database::of(FondoDat).connection());
    QVERIFY(
        q.exec("SELECT COUNT(*), COUNT(DISTINCT NumeroRegistrazione), MIN(NumeroRegistrazione), "
               "MAX(NumeroRegistrazione) FROM Movimenti"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), postings);
    QCOMPARE(q.value(1).toInt(), postings);
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toInt(), postings);
    QVERIFY(q.exec("SELECT NumRegCassa1 FROM IntestazioneAgenzia"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), postings);
}

} // namespace

void PostingRaceTest::twoWorkstationsNeverShareANumber_data()
{
    TempAliases::addEngineRows();
}

void PostingRaceTest::twoWorkstationsNeverShareANumber()
{
    QFETCH(TempAliases::Engine, engine);
    DESK_SKIP_WITHOUT_SERVER(engine);
    TempAliases books(engine);
    books.addAgency(1, 0);
    prepareBooks(books);
    Database::closeAll(); // the books free for the workstations

    runWorkstations(books);
    if (QTest::currentTestFailed())
        return;
    const int postings = Workstations * PerWorkstation;
    checkNumbering(postings);
    if (QTest::currentTestFailed())
        return;
    checkRegistrations(postings);
}

} // namespace desk::test
