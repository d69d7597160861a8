// Opening the accounting screen: the data module empties the entry, rebuilds the reason search
// (two rows and two chart lookups per reason) and reads the agents' prefix, then the screen is
// built. 1,000 accounting reasons over a 20,000-account chart, against the bare SQLite statements
// that do the same reads and writes, in pairs within one run. Arguments: [pairs].

#include "ledger/LedgerEntryData.h"
#include "ledger/LedgerEntryDialog.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace desk::store;

namespace {

constexpr int Reasons = 1000;
constexpr int Accounts = 20000; // 50 mastri of 400 accounts
constexpr int AccountsPerMastro = 400;

QString mastro(int account)
{
    return QStringLiteral("%1").arg(10 + account / AccountsPerMastro, 2, 10, QLatin1Char('0'));
}
QString conto(int account)
{
    return QStringLiteral("%1").arg(account % AccountsPerMastro, 6, 10, QLatin1Char('0'));
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

// The agency, the chart and the reasons; every tenth reason names an account missing from the
// chart, so both outcomes of the lookup are measured.
std::unique_ptr<desk::test::TempAliases> makeBooks()
{
    auto aliases = std::make_unique<desk::test::TempAliases>();
    aliases->addAgency(1, 0, QStringLiteral("SI"));
    Database &db = Database::of(FondoDat);
    Transaction t(db);
    QSqlQuery account(db.connection());
    account.prepare(
        "INSERT INTO PianoConti (Mastro, Conto, Descrizione, Tipo) VALUES (?, ?, ?, 'S')");
    for (int i = 0; i < Accounts; ++i) {
        account.bindValue(0, mastro(i));
        account.bindValue(1, conto(i));
        account.bindValue(2, QStringLiteral("CONTO %1").arg(i));
        exec(account);
    }
    QSqlQuery reason(db.connection());
    reason.prepare(
        "INSERT INTO CausaliCoge (Codice, Classe, Descrizione, DaAv1, Conto1, DaAv2, Conto2) "
        "VALUES (?, '01', ?, 'd', ?, 'a', ?)");
    for (int i = 0; i < Reasons; ++i) {
        const int partita = (i * 37) % Accounts;
        const int contropartita = (i * 91 + 5) % Accounts;
        reason.bindValue(0, QStringLiteral("%1").arg(i, 3, 36, QLatin1Char('0')).toUpper());
        reason.bindValue(1, QStringLiteral("CAUSALE %1").arg(i));
        reason.bindValue(2, i % 10 == 0 ? QStringLiteral("99999999")
                                        : mastro(partita) + conto(partita));
        reason.bindValue(3, mastro(contropartita) + conto(contropartita));
        exec(reason);
    }
    t.commit();
    return aliases;
}

desk::test::TempAliases &books()
{
    static const std::unique_ptr<desk::test::TempAliases> aliases = makeBooks();
    return *aliases;
}

void openLedgerScreen()
{
    desk::ledger::LedgerEntryData dataModule;
    desk::ledger::LedgerEntryDialog screen(dataModule);
    if (dataModule.reasonSearch().recNo() != 1)
        qFatal("the reason search does not start on its first row");
}

// The same work as bare statements prepared once: empty the two work tables, read the reasons in
// key order, look both accounts up and append the two search rows per reason in one transaction,
// read the agents' prefix.
class BareReads
{
public:
    BareReads()
        : shared(Database::of(FondoDat)), work(Database::of(FondoDatLocale)),
          reasons(shared.connection()), lookup(shared.connection()), prefix(shared.connection()),
          append(work.connection())
    {
        reasons.setForwardOnly(true);
        reasons.prepare(
            "SELECT Codice, Classe, Descrizione, DaAv1, Conto1, DaAv2, Conto2 FROM CausaliCoge "
            "ORDER BY Codice");
        lookup.prepare("SELECT Descrizione FROM PianoConti WHERE Mastro = ? AND Conto = ?");
        prefix.prepare("SELECT MastroContoAgenti FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1");
        append.prepare(
            "INSERT INTO RicercaCausaliCoge (Codice, Classe, Descrizione, DaAv1, Conto1, DsConto) "
            "VALUES (?, ?, ?, ?, ?, ?)");
    }

    void run()
    {
        work.exec("DELETE FROM CogeTmp");
        work.exec("DELETE FROM RicercaCausaliCoge");
        Transaction t(work);
        exec(reasons);
        while (reasons.next()) {
            const QVariantList first{reasons.value(0), reasons.value(1), reasons.value(2),
                                     reasons.value(3), reasons.value(4)};
            for (int i = 0; i < first.size(); ++i)
                append.bindValue(i, first[i]);
            append.bindValue(5, describe(reasons.value(4).toString()));
            exec(append);
            const QVariantList second{QVariant(), QVariant(), QVariant(), reasons.value(5),
                                      reasons.value(6)};
            for (int i = 0; i < second.size(); ++i)
                append.bindValue(i, second[i]);
            append.bindValue(5, describe(reasons.value(6).toString()));
            exec(append);
        }
        reasons.finish();
        t.commit();
        exec(prefix);
        prefix.next();
        if (prefix.value(0).toString().isEmpty())
            qFatal("no agents' prefix");
        prefix.finish();
    }

private:
    QString describe(const QString &account)
    {
        lookup.bindValue(0, account.left(2));
        lookup.bindValue(1, account.mid(2, 6));
        exec(lookup);
        const QString text =
            lookup.next() ? lookup.value(0).toString() : QStringLiteral("Libero ..");
        lookup.finish();
        return text;
    }

    Database &shared;
    Database &work;
    QSqlQuery reasons, lookup, prefix, append;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::frame::DeskApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    books();
    BareReads bare;
    openLedgerScreen(); // statements prepared and pages warm on both sides
    bare.run();
    const desk::bench::PairTimes times =
        desk::bench::runPairs(pairs, nullptr, openLedgerScreen, [&] { bare.run(); });
    std::printf("%d reasons, %d accounts, %d pairs\n", Reasons, Accounts, pairs);
    desk::bench::printTimes("opening the accounting screen", times.measured);
    desk::bench::printTimes("bare SQLite statements", times.baseline);
    desk::bench::printAim("opening the accounting screen / bare SQLite statements, CPU", 1.2, true,
                          times.ratio(&desk::bench::Sample::cpu));
    desk::bench::printAim("opening the accounting screen / bare SQLite statements, wall", 1.2, true,
                          times.ratio(&desk::bench::Sample::wall));
    return 0;
}
