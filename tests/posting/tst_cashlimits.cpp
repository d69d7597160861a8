// The cash the law allows, without a window: the registration's cash against the agency's
// limit, the premiums' cash by branch and the yearly cash of a contract from the books, judged
// as the screens judge it and refused by the posting itself, on each engine.

#include "posting/BooksRegistration.h"
#include "posting/CashLimits.h"
#include "posting/RegistrationCheck.h"
#include "posting/RegistrationPosting.h"
#include "posting/Reversal.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace desk::posting;
using desk::store::FondoDat;
using desk::store::Query;
using desk::test::TempAliases;
using namespace desk::test::registrations;

// Lets a Registration be stored in a QVariant, which is how test columns carry their values. It
// has to stand outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(desk::posting::Registration)

namespace {

using Engine = TempAliases::Engine;

int count(const QString &table)
{
    // The table name goes straight into the SQL text, as a name cannot be bound as a parameter.
    // The callers pass fixed names only.
    Query q(FondoDat, QStringLiteral("SELECT COUNT(*) AS Quanti FROM %1").arg(table));
    q.open();
    return q.integer(QStringLiteral("Quanti"));
}

// The leading space lets the name be appended to a row's title. Each row is added once per engine,
// and this ending keeps the titles distinct.
QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral(" SQLite") : QStringLiteral(" PostgreSQL");
}

// Books at counter 41; the cash rules recorded when a limit is given (0: none recorded, the
// defaults hold), and the branches 10 motor liability, 01 other non-life, 71 life.
std::unique_ptr<TempAliases> books(Engine engine, double limit = 0.0, bool warnOnly = false)
{
    // The caller owns the books and must hold the pointer to the end of the test, even when it
    // does not use it again.
    auto aliases = std::make_unique<TempAliases>(engine);
    aliases->addAgency(1, 41);
    // A record is also needed when only the warning setting is wanted. Then books(engine, 0.0,
    // true) stores 4999.99 as the limit and SI as SoloAvviso.
    if (limit != 0.0 || warnOnly)
        aliases->insert(QStringLiteral("RegoleContante"),
                        {{"LimiteRegistrazione", limit != 0.0 ? limit : 4999.99},
                         {"SoloAvviso", warnOnly ? "SI" : "NO"},
                         {"SogliaChiusura", 1000.0},
                         {"LimiteAnnuoDanni", 750.0}});
    // Branches 99 and 02 get no record here, so the tests that use them start from branches
    // without a rule.
    for (const auto &[branch, category] : {std::pair{"10", "R"}, {"01", "D"}, {"71", "V"}})
        aliases->insert(QStringLiteral("RamiContante"),
                        {{"Ramo", branch}, {"Descrizione", branch}, {"Categoria", category}});
    return aliases;
}

// A cash entry of euro in Euro cash and lire in Lire.
Registration entry(double total, double euro, double lire = 0.0)
{
    // The two cash amounts are set apart from the total and not checked against it, so a row can
    // ask for cash that does not match, such as 5200 for a total of 4900.
    Registration r = cashEntry(total);
    r.settlement.drawer.cashEuro = euro;
    r.settlement.drawer.cashLire = lire;
    return r;
}

PremiumBill branchBill(const QString &policy, const QString &number, const QString &branch,
                       double premium)
{
    // The branch is set on the finished bill. It is what ties the premium to a category in
    // RamiContante, and so to a cash rule.
    PremiumBill b = bill(policy, number, premium, QStringLiteral("I"));
    b.branch = branch;
    return b;
}

// A collection of bills, each {policy, branch, premium}, settled by cash and a transfer.
Registration premiums(const QList<std::tuple<QString, QString, double>> &bills, double cash,
                      double transferred = 0.0)
{
    QList<PolicyPayment> policies;
    double total = 0.0;
    int number = 0;
    for (const auto &[policy, branch, premium] : bills) {
        // Bills are numbered from 1 and padded to ten digits, so the first is 0000000001, the
        // number the expected refusals quote.
        const QString billNumber = QStringLiteral("%1").arg(++number, 10, 10, QLatin1Char('0'));
        policies.append({policy,
                         QStringLiteral("ROSSI MARIO"),
                         {branchBill(policy, billNumber, branch, premium)}});
        total += premium;
    }
    // The total is the sum of the premiums, while cash and transfer come from the caller and must
    // add up to it for the registration to square. Premiums of 300 and 200, for example, go with
    // 300 in cash and 200 transferred.
    Registration r = collection(policies, total);
    r.settlement.drawer.cashEuro = cash;
    if (transferred != 0.0)
        r.settlement.transfers = {transfer(QStringLiteral("000000012345"), transferred)};
    return r;
}

// Posts the registration; the refusal's message when it was refused.
std::optional<QString> refusalOf(const Registration &registration)
{
    // Only a refusal is turned into a result. Any other exception passes through and fails the
    // test, so an empty result means that the registration was posted.
    try {
        postRegistration(registration);
    } catch (const RegistrationRefused &refused) {
        return refused.message();
    }
    return std::nullopt;
}

} // namespace

// The tests share one pattern: judgeCash() gives the verdict a screen would show, then
// postRegistration() is tried on the same registration and must agree with it. The row counts of
// the books confirm what the posting did. PostgreSQL rows are skipped when there is no server.
class CashLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One registration's cash against the limit: judged as the screens judge it, then posted.
    void registrationLimit_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<double>("limit"); // recorded by the administrator; 0: the default
        QTest::addColumn<bool>("warnOnly");
        QTest::addColumn<Registration>("registration");
        // False for a registration that still needs a squaring choice. Such a row checks the
        // verdict only and is not posted.
        QTest::addColumn<bool>("postable");   // it squares as it is
        QTest::addColumn<QString>("refusal"); // a part of the message; empty: allowed
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = engineName(engine);
            const QString atLimit = QStringLiteral("5.000,00 Euro, oltre il limite di 4.999,99");
            // The limit is the highest amount allowed, so 4.999,99 passes and 5.000,00, one cent
            // more, is refused.
            QTest::newRow(qPrintable("the limit exactly" + on))
                << engine << 0.0 << false << entry(5000.0, 5000.0) << true << atLimit;
            QTest::newRow(qPrintable("the limit less a cent" + on))
                << engine << 0.0 << false << entry(4999.99, 4999.99) << true << QString();
            // 1.936.270 Lire are 1.000 Euro at the agency's rate.
            QTest::newRow(qPrintable("Lire making up the limit" + on))
                << engine << 0.0 << false << entry(5000.0, 4000.0, 1936270.0) << true << atLimit;
            // 1.936.250 Lire are 999,99 Euro.
            QTest::newRow(qPrintable("Lire a cent short of the limit" + on))
                << engine << 0.0 << false << entry(4999.99, 4000.0, 1936250.0) << true << QString();
            // The total of 9000 is well over the limit, but 4000.01 of it is transferred. Only the
            // remaining 4999.99 counts as cash, and that is exactly allowed.
            QTest::newRow(qPrintable("cash beside a transfer" + on)) << engine << 0.0 << false <<
                [] {
                    Registration r = entry(9000.0, 4999.99);
                    r.settlement.transfers = {transfer(QStringLiteral("000000012345"), 4000.01)};
                    return r;
                }() << true << QString();
            // Before the squaring is chosen the 300 over the total are change to give back.
            QTest::newRow(qPrintable("change to give back bringing it under" + on))
                << engine << 0.0 << false << entry(4900.0, 5200.0) << false << QString();
            // The same amounts as in the row before, but with Forza the extra 300 stays in the
            // drawer, so the full 5200 is judged instead of 4900.
            QTest::newRow(qPrintable("change kept by Forza" + on)) << engine << 0.0 << false << [] {
                Registration r = entry(4900.0, 5200.0);
                r.squaring = SquaringChoice::Forza;
                return r;
            }() << true << QStringLiteral("5.200,00 Euro");
            // One cent over the recorded limit of 3000, and far below the default, so a refusal
            // proves that the recorded value is the one in use.
            QTest::newRow(qPrintable("the administrator's limit" + on))
                << engine << 3000.0 << false << entry(3000.01, 3000.01) << true
                << QStringLiteral("3.000,01 Euro, oltre il limite di 3.000,00");
            // The verdict still carries the message and is still not allowed, but the registration
            // is posted all the same.
            QTest::newRow(qPrintable("the warning setting" + on))
                << engine << 0.0 << true << entry(5000.0, 5000.0) << true << atLimit;
            // The day's carry-forward brings the drawer's balance, no payment.
            QTest::newRow(qPrintable("the carry-forward" + on)) << engine << 0.0 << false << [] {
                // Four times the limit in cash, and allowed because the registration is marked as
                // a carry-forward.
                Registration r = entry(20000.0, 20000.0);
                r.reason = QStringLiteral("MO01");
                r.carryForward = true;
                return r;
            }() << true << QString();
        }
    }
    void registrationLimit()
    {
        QFETCH(Engine, engine);
        QFETCH(double, limit);
        QFETCH(bool, warnOnly);
        QFETCH(Registration, registration);
        QFETCH(bool, postable);
        QFETCH(QString, refusal);
        // The skip comes before the books are made, since making them already needs the engine.
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine, limit, warnOnly);

        // Judged before posting, so that the books do not yet hold the registration in question.
        const CashVerdict verdict = judgeCash(registration);
        // With the warning setting allowed() is false too. Whether the posting goes through
        // depends on warnOnly as well, as worked out below.
        QCOMPARE(verdict.allowed(), refusal.isEmpty());
        // An empty refusal is contained in any text, so for the allowed rows this check passes
        // whatever the message is.
        QVERIFY2(verdict.message.contains(refusal), qPrintable(verdict.message));
        QCOMPARE(verdict.warnOnly, warnOnly);
        // A registration that does not square could not show anything about the cash limit by
        // being refused, so it ends here.
        if (!postable)
            return;
        const std::optional<QString> refused = refusalOf(registration);
        const bool refusedByPosting = !refusal.isEmpty() && !warnOnly;
        QCOMPARE(refused.has_value(), refusedByPosting);
        if (refused)
            QVERIFY2(refused->contains(refusal), qPrintable(*refused));
        // A refusal must leave nothing behind, neither in Movimenti nor in Finanziario. An
        // accepted registration adds one row to the first and at least one to the second.
        QCOMPARE(count(QStringLiteral("Movimenti")), refusedByPosting ? 0 : 1);
        QCOMPARE(count(QStringLiteral("Finanziario")) == 0, refusedByPosting);
    }

    // The administrator changes the cash rules (from the tables program, on a connection of its
    // own) after the screen judged a registration and before it is posted, on the connection that
    // posted the one before: the posting is held to the rules as they are now.
    void rulesChangedBeforePosting_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<double>("limit"); // recorded before the change
        QTest::addColumn<QString>("change");
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<bool>("allowedBefore"); // by the rules before the change
        QTest::addColumn<QString>("refusal");    // a part of the message; empty: posted
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = engineName(engine);
            QTest::newRow(qPrintable("the limit lowered" + on))
                << engine << 4999.99
                << QStringLiteral("UPDATE RegoleContante SET LimiteRegistrazione = 1000")
                << entry(2000.0, 2000.0) << true
                << QStringLiteral("2.000,00 Euro, oltre il limite di 1.000,00");
            QTest::newRow(qPrintable("the limit raised" + on))
                << engine << 1000.0
                << QStringLiteral("UPDATE RegoleContante SET LimiteRegistrazione = 3000")
                << entry(2000.0, 2000.0) << false << QString();
            // The limit stays at 1000, so 2000 in cash is still over it. Only the setting changes,
            // and with it the posting goes through.
            QTest::newRow(qPrintable("the warning setting taken" + on))
                << engine << 1000.0 << QStringLiteral("UPDATE RegoleContante SET SoloAvviso = 'SI'")
                << entry(2000.0, 2000.0) << false << QString();
            // 300 Euro on branch 10 pass while it is motor liability. Once the branch is in
            // category V no cash at all is accepted for it.
            QTest::newRow(qPrintable("a branch made life" + on))
                << engine << 4999.99
                << QStringLiteral("UPDATE RamiContante SET Categoria = 'V' WHERE Ramo = '10'")
                << premiums({{"00001111", "10", 300.0}}, 300.0) << true
                << QStringLiteral("polizza 00001111 quietanza 0000000001 (ramo 10)");
            // Branch 02 starts without a rule, so 800 Euro pass. The new record puts it in
            // category D, where 750 a year is the most a contract may reach.
            QTest::newRow(qPrintable("a branch given a rule" + on))
                << engine << 4999.99
                << QStringLiteral("INSERT INTO RamiContante (Ramo, Descrizione, Categoria) VALUES "
                                  "('02', '02', 'D')")
                << premiums({{"00002222", "02", 800.0}}, 800.0) << true
                << QStringLiteral("polizza 00002222 arriverebbe a 800,00 Euro");
            // 2000 Euro are under the limit of 4999.99 before and after, so a change to
            // SogliaChiusura must not alter the outcome.
            QTest::newRow(qPrintable("a setting the verdict does not read" + on))
                << engine << 4999.99
                << QStringLiteral("UPDATE RegoleContante SET SogliaChiusura = 2000")
                << entry(2000.0, 2000.0) << true << QString();
        }
    }
    void rulesChangedBeforePosting()
    {
        QFETCH(Engine, engine);
        QFETCH(double, limit);
        QFETCH(QString, change);
        QFETCH(Registration, registration);
        QFETCH(bool, allowedBefore);
        QFETCH(QString, refusal);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine, limit);
        // This first posting makes the connection read the rules before they change. Its 100 Euro
        // are under every limit used in the rows, so it always goes through.
        postRegistration(entry(100.0, 100.0)); // the rules read on this connection
        QCOMPARE(judgeCash(registration).allowed(), allowedBefore);

        // A second connection to the same books, so that the change reaches the tables without
        // passing through the connection that posts. It stays open until the test ends.
        const std::unique_ptr<desk::store::Database> tables(
            desk::store::Database::openExtra(FondoDat, QStringLiteral("tables")));
        tables->exec(change);

        // The registration is the one judged above, unchanged. Any difference in outcome comes
        // from the rules.
        const std::optional<QString> refused = refusalOf(registration);
        QCOMPARE(refused.has_value(), !refusal.isEmpty());
        if (refused)
            QVERIFY2(refused->contains(refusal), qPrintable(*refused));
        // The 100 Euro entry is already in the books, so the count is 1 after a refusal and 2
        // after a posting.
        QCOMPARE(count(QStringLiteral("Movimenti")), refused ? 1 : 2);
        // The screen judges the next one by the rules as they are now too.
        const CashVerdict now = judgeCash(registration);
        // Under the warning setting allowed() stays false for 2000 Euro against a limit of 1000,
        // so either flag is taken to mean that the registration can be posted.
        QCOMPARE(now.allowed() || now.warnOnly, refusal.isEmpty());
    }

    // The premiums' cash by branch: life never, other non-life up to 750 Euro a year per
    // contract with what the books already hold, motor liability and branches without a rule
    // without a limit of their own.
    void premiumRules_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QList<Registration>>("earlier"); // posted first
        QTest::addColumn<bool>("reverseEarlier");         // and reversed
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<QStringList>("refusal"); // parts of the message; empty: allowed
        const QString life = QStringLiteral("ramo vita");
        const QString yearly = QStringLiteral("l'anno per contratto");
        const QString home = QStringLiteral("00005555");
        // The starting point of the yearly rows: 400 Euro already paid in cash on the contract the
        // later registration belongs to.
        const QList<Registration> cash400{premiums({{home, "01", 400.0}}, 400.0)};
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const QString on = engineName(engine);
            QTest::newRow(qPrintable("a life bill in cash" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00007777", "71", 200.0}}, 200.0)
                << QStringList{life, "polizza 00007777 quietanza 0000000001 (ramo 71)"};
            QTest::newRow(qPrintable("a life bill by transfer" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00007777", "71", 200.0}}, 0.0, 200.0) << QStringList();
            // The 300 in cash is no more than the motor premium, so none of it has to be counted
            // against the life bill, which the transfer covers.
            QTest::newRow(qPrintable("life beside motor, the cash on motor" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00001111", "10", 300.0}, {"00007777", "71", 200.0}}, 300.0, 200.0)
                << QStringList();
            // Motor can take only 300 of the 350 in cash. The other 50 must fall on the life bill,
            // and that is enough for a refusal.
            QTest::newRow(qPrintable("life beside motor, cash beyond motor" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00001111", "10", 300.0}, {"00007777", "71", 200.0}}, 350.0, 150.0)
                << QStringList{life, "00007777"};
            QTest::newRow(qPrintable("motor liability without a yearly limit" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00001111", "10", 2000.0}}, 2000.0) << QStringList();
            // 900 Euro would be too much for category D, so passing shows that a branch without a
            // record is not treated as other non-life.
            QTest::newRow(qPrintable("a branch without a rule" + on))
                << engine << QList<Registration>() << false
                << premiums({{"00002222", "99", 900.0}}, 900.0) << QStringList();
            QTest::newRow(qPrintable("other non-life over the year in one go" + on))
                << engine << QList<Registration>() << false
                << premiums({{home, "01", 751.0}}, 751.0)
                << QStringList{yearly, "polizza 00005555 arriverebbe a 751,00 Euro in contanti "
                                       "nel 2024"};
            // 400 and 350 make exactly 750, which is still allowed. The next row adds one Euro
            // more and is refused.
            QTest::newRow(qPrintable("the year's limit reached in two registrations" + on))
                << engine << cash400 << false << premiums({{home, "01", 350.0}}, 350.0)
                << QStringList();
            QTest::newRow(qPrintable("the year's limit passed in two registrations" + on))
                << engine << cash400 << false << premiums({{home, "01", 351.0}}, 351.0)
                << QStringList{yearly, "00005555 arriverebbe a 751,00"};
            // Of the second bill's 500 Euro only 300 are cash, so the year stands at 700. Counting
            // the whole premium would give 900 and a refusal.
            QTest::newRow(qPrintable("the second bill partly by transfer" + on))
                << engine << cash400 << false << premiums({{home, "01", 500.0}}, 300.0, 200.0)
                << QStringList();
            // Taken together the two contracts would reach 1100 Euro. Each is counted on its own,
            // so the 700 here stays under the limit.
            QTest::newRow(qPrintable("another contract's cash not counted" + on))
                << engine << cash400 << false << premiums({{"00006666", "01", 700.0}}, 700.0)
                << QStringList();
            // With the first 400 still counted the year would come to 1100 Euro. After the
            // reversal only the new 700 remains.
            QTest::newRow(qPrintable("a reversed registration not counted" + on))
                << engine << cash400 << true << premiums({{home, "01", 700.0}}, 700.0)
                << QStringList();
        }
    }
    void premiumRules()
    {
        QFETCH(Engine, engine);
        QFETCH(QList<Registration>, earlier);
        QFETCH(bool, reverseEarlier);
        QFETCH(Registration, registration);
        QFETCH(QStringList, refusal);
        DESK_SKIP_WITHOUT_SERVER(engine);
        const auto aliases = books(engine);
        for (const Registration &before : earlier) {
            const PostedRegistration posted = postRegistration(before);
            // The reversal is built from the registration as read back from the books, found by
            // the number and date that the posting returned.
            if (reverseEarlier)
                postReversal(reversalOf(*readBooksRegistration(1, posted.number, posted.date), 1));
        }
        // Counted after the earlier postings and their reversals, so that only the effect of the
        // registration under test is measured.
        const int registrations = count(QStringLiteral("Movimenti"));

        const CashVerdict verdict = judgeCash(registration);
        QCOMPARE(verdict.allowed(), refusal.isEmpty());
        // Every listed part must appear in the message. For an allowed row the list is empty and
        // nothing is checked here.
        for (const QString &part : refusal)
            QVERIFY2(verdict.message.contains(part), qPrintable(verdict.message));
        const std::optional<QString> refused = refusalOf(registration);
        QCOMPARE(refused.has_value(), !refusal.isEmpty());
        QCOMPARE(count(QStringLiteral("Movimenti")), registrations + (refused ? 0 : 1));
    }
};

// Runs the tests on a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(CashLimitsTest)

#include "tst_cashlimits.moc"
