#pragma once

#include "TempAliases.h"

#include <QStringList>

namespace desk::test {

// Takes the engine of a test's books away under the connections the test holds open, and brings
// it back: on PostgreSQL the test script's throw-away server is stopped and started (the script
// names its pg_ctl, data folder, log and system user in DESK_TEST_PG_CTL, DESK_TEST_PG_DATA,
// DESK_TEST_PG_LOG and DESK_TEST_PG_OS_USER); on SQLite the books file is made read-only and
// writable again. An engine a failing case left away is brought back when the outage goes, so
// the cases after it still have one.
class EngineOutage
{
public:
    explicit EngineOutage(const TempAliases &aliases);
    ~EngineOutage();
    EngineOutage(const EngineOutage &) = delete;
    EngineOutage &operator=(const EngineOutage &) = delete;

    // Whether this machine lets the test take the engine away: the server's controls named,
    // or a books file that can be made read-only even for the user the test runs as.
    bool available() const;
    // Each returns once the engine is away, or back; throws StoreError when it cannot.
    void begin();
    void end();
    // The engine goes away just before the given statement that writes or ends a transaction
    // (counted from 1, from now on): a posting under way loses its engine.
    void beginBeforeStatement(int statement);

    // PostgreSQL: the server ends the books' connections of the test (the engine staying up)
    // just before the given statement that writes or ends a transaction, or just after the next
    // commit is answered, so the answer is lost on the way: a commit lost in flight. With
    // engineGoesToo the server is stopped there instead, and stays away until end().
    void dropBeforeStatement(int statement);
    void dropAfterNextCommit(bool engineGoesToo = false);

private:
    static void countStatement(const store::Database &db);
    static bool loseCommitAnswer(store::Database &db);
    void dropConnections() const;
    void pgCtl(const QStringList &args) const;
    void setBooksWritable(bool writable) const;

    TempAliases::Engine m_engine;
    QString m_booksFile;
    bool m_away = false;
    int m_statementsLeft = 0;
    bool m_dropOnly = false; // a statement count ends the connections, not the engine
    static inline EngineOutage *s_waiting = nullptr;    // the outage a statement count is for
    static inline EngineOutage *s_committing = nullptr; // the outage the next commit is for
};

} // namespace desk::test

// Skips the running case when the engine cannot be taken away here; a macro, since QSKIP leaves
// the test function.
#define DESK_SKIP_WITHOUT_OUTAGE(outage)                                                           \
    if (!(outage).available())                                                                     \
    QSKIP("il motore dell'archivio non si può fermare qui: caso saltato")
