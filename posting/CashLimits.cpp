#include "CashLimits.h"

#include "BooksRegistration.h"
#include "PostingRules.h"
#include "RegistrationCheck.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/suite/Values.h"

#include <QLocale>
#include <QMap>
#include <QStringList>

#include <algorithm>

namespace desk::posting {

using suite::BranchCash;
using suite::roundAmount;

namespace {

// The operator reads amounts in the Italian form whatever the system's language.
QString euroText(double amount)
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    return store::formatNumber(amount, QStringLiteral("#,##0.00"), italian);
}

// What a bill adds to the registration's total: its premium, nothing when the agency advanced
// it (its premium leaves again on the agents' column).
double billAmount(const PremiumBill &bill)
{
    double amount = 0.0;
    for (const ColumnRow &row : billColumnRows(bill, QString(), QString()))
        amount += row.entry - row.exit;
    return amount;
}

double cashOf(const Drawer &drawer, double euroRate)
{
    return drawer.cashEuro + (drawer.cashLire == 0.0 ? 0.0 : drawer.cashLire / euroRate);
}

// How the cash of a registration falls on its restricted bills.
struct CashShares
{
    // Other non-life: each contract's share, by policy.
    QMap<QString, double> contracts;
    // The life bills the cash reaches ("polizza 00012345 quietanza 0000000001 (ramo 71)").
    QStringList lifeBills;
};

CashShares shareCash(const Registration &registration, const suite::CashSettings &settings,
                     double cash)
{
    double unlimited = 0.0; // motor liability and branches without a rule
    double otherNonLife = 0.0;
    CashShares shares;
    QStringList lifeBills;
    for (const PolicyPayment &policy : registration.policies)
        for (const PremiumBill &bill : policy.bills) {
            const double amount = billAmount(bill);
            const std::optional<BranchCash> rule = settings.branchRule(bill.branch);
            if (!rule || *rule == BranchCash::MotorLiability) {
                unlimited += amount;
            } else if (*rule == BranchCash::OtherNonLife) {
                otherNonLife += amount;
                shares.contracts[bill.policy] += amount;
            } else if (amount > 0.0) {
                lifeBills << QStringLiteral("polizza %1 quietanza %2 (ramo %3)")
                                 .arg(policy.policy, bill.bill, bill.branch.trimmed());
            }
        }
    const double restricted = roundAmount(cash - std::max(unlimited, 0.0));
    if (restricted <= 0.0) {
        shares.contracts.clear();
        return shares;
    }
    for (double &share : shares.contracts)
        share = roundAmount(std::min(restricted, share));
    if (roundAmount(restricted - std::max(otherNonLife, 0.0)) > 0.0)
        shares.lifeBills = lifeBills;
    return shares;
}

// A registration as the books hold it, as the rules read it: its bills by policy and its drawer.
Registration asRegistration(const BooksRegistration &books, double euroRate)
{
    Registration r;
    r.date = books.date;
    r.euroRate = euroRate;
    for (const BillRow &row : books.bills) {
        auto policy =
            std::find_if(r.policies.begin(), r.policies.end(),
                         [&row](const PolicyPayment &p) { return p.policy == row.bill.policy; });
        if (policy == r.policies.end()) {
            r.policies.append({row.bill.policy, row.payer, {}});
            policy = std::prev(r.policies.end());
        }
        policy->bills << row.bill;
    }
    for (const MoneyRow &money : books.money)
        if (money.abiCab == DrawerAbiCab) {
            r.settlement.drawer.cashEuro += money.cashEuro;
            r.settlement.drawer.cashLire += money.cashLire;
        }
    return r;
}

double booksContractCash(const QString &policy, int year, const suite::CashSettings &settings,
                         double euroRate)
{
    store::Query keys(store::FondoDat,
                      QStringLiteral("SELECT DISTINCT Cassa, NumeroRegistrazione, "
                                     "DataRegistrazione FROM Titoli WHERE Polizza = :Polizza AND "
                                     "DataRegistrazione BETWEEN :Dal AND :Al"));
    keys.bind(QStringLiteral("Polizza"), policy);
    keys.bind(QStringLiteral("Dal"), QDate(year, 1, 1));
    keys.bind(QStringLiteral("Al"), QDate(year, 12, 31));
    QList<std::tuple<int, int, QDate>> registrations;
    for (keys.open(); keys.onRow(); keys.next())
        registrations.append({keys.integer(QStringLiteral("Cassa")),
                              keys.integer(QStringLiteral("NumeroRegistrazione")),
                              keys.value(QStringLiteral("DataRegistrazione")).toDate()});
    keys.close();
    double cash = 0.0;
    for (const auto &[desk, number, date] : registrations) {
        const std::optional<BooksRegistration> books = readBooksRegistration(desk, number, date);
        if (!books || books->reversing || books->reversed)
            continue;
        const Registration registration = asRegistration(*books, euroRate);
        cash += shareCash(registration, settings, cashOf(registration.settlement.drawer, euroRate))
                    .contracts.value(policy);
    }
    return cash;
}

} // namespace

double cashTaken(const Registration &registration)
{
    // The carry-forward takes no money: its drawer is the balance brought into the day.
    if (registration.carryForward)
        return 0.0;
    const double cash = cashOf(registration.settlement.drawer, registration.euroRate);
    // Before the squaring is chosen a settlement beyond the total is change still to give back.
    const double change = registration.squaring ? 0.0 : -squaringOf(registration);
    return roundAmount(cash - std::clamp(change, 0.0, std::max(cash, 0.0)));
}

CashVerdict judgeCash(const Registration &registration, const suite::CashSettings &settings,
                      const ContractCashInBooks &booksCash)
{
    CashVerdict verdict;
    verdict.warnOnly = settings.warnOnly;
    const double cash = cashTaken(registration);
    if (cash <= 0.0)
        return verdict;
    QStringList faults;
    if (cash > roundAmount(settings.registrationLimit))
        faults << QStringLiteral("il contante della registrazione è di %1 Euro, oltre il limite di "
                                 "%2 Euro in contanti per registrazione")
                      .arg(euroText(cash), euroText(settings.registrationLimit));
    const CashShares shares = shareCash(registration, settings, cash);
    if (!shares.lifeBills.isEmpty())
        faults << QStringLiteral("i premi del ramo vita non si incassano in contanti: %1")
                      .arg(shares.lifeBills.join(QStringLiteral(", ")));
    const int year = registration.date.year();
    for (auto share = shares.contracts.cbegin(); share != shares.contracts.cend(); ++share) {
        if (share.value() <= 0.0)
            continue;
        const double yearly = roundAmount(booksCash(share.key(), year) + share.value());
        if (yearly > roundAmount(settings.yearlyContractLimit))
            faults << QStringLiteral("la polizza %1 arriverebbe a %2 Euro in contanti nel %3, "
                                     "oltre il limite di %4 Euro l'anno per contratto dei rami "
                                     "danni")
                          .arg(share.key(), euroText(yearly), QString::number(year),
                               euroText(settings.yearlyContractLimit));
    }
    if (!faults.isEmpty())
        verdict.message = QStringLiteral("Contante non ammesso: %1.\nSi possono usare assegni, "
                                         "bonifici o carte di pagamento.")
                              .arg(faults.join(QStringLiteral(";\n")));
    return verdict;
}

namespace {

// The cash rules with the version the books give them; no version where none is verified.
struct CashRules
{
    suite::CashSettings settings;
    QString version;
};

// The rules kept on one connection of PostgreSQL books.
struct KeptCashRules
{
    quint64 connection = 0; // none
    CashRules rules;
};
KeptCashRules s_kept;

// Whether the books verify the version of the rules at the posting: then the rules may be kept.
bool booksVerifyCashRules()
{
    store::Database &db = store::Database::of(store::FondoDat);
    return db.functionExists(QLatin1String(store::CashRulesFunction)) &&
           db.functionExists(QLatin1String(store::PostingFunction));
}

// The rules as the books hold them now, with their version read in the same snapshot.
CashRules readCashRules()
{
    if (!booksVerifyCashRules())
        return {suite::CashSettings::read(), QString()};
    store::Database &db = store::Database::of(store::FondoDat);
    const store::ReadSnapshot snapshot(db);
    CashRules rules;
    rules.version = db.readRow(QStringLiteral("SELECT %1()").arg(store::CashRulesFunction), {},
                               QLatin1String(store::CashRulesFunction))
                        .value(0)
                        .toString();
    rules.settings = suite::CashSettings::read();
    return rules;
}

// The rules kept on this connection, read when there are none yet. kept: whether they were kept
// from an earlier read.
const CashRules &keptCashRules(bool *kept)
{
    const quint64 connection = store::Database::of(store::FondoDat).openConnection();
    *kept = s_kept.connection == connection;
    if (!*kept) {
        s_kept.rules = readCashRules();
        // Rules without a version are read afresh each time.
        s_kept.connection = s_kept.rules.version.isEmpty() ? 0 : connection;
    }
    return s_kept.rules;
}

CashVerdict judgeCash(const Registration &registration, const CashRules &rules)
{
    CashVerdict verdict =
        judgeCash(registration, rules.settings, [&](const QString &policy, int year) {
            return booksContractCash(policy, year, rules.settings, registration.euroRate);
        });
    verdict.rulesVersion = rules.version;
    return verdict;
}

} // namespace

CashVerdict judgeCash(const Registration &registration)
{
    if (cashTaken(registration) <= 0.0)
        return {};
    bool kept = false;
    const CashVerdict verdict = judgeCash(registration, keptCashRules(&kept));
    if (verdict.allowed() || !kept)
        return verdict;
    // The operator is never told of a limit the administrator may have changed meanwhile.
    forgetCashRules();
    return judgeCash(registration, keptCashRules(&kept));
}

void forgetCashRules()
{
    s_kept.connection = 0;
}

CashVerdict checkCash(const Registration &registration)
{
    const CashVerdict verdict = judgeCash(registration);
    if (!verdict.allowed() && !verdict.warnOnly)
        throw RegistrationRefused(
            QStringLiteral("La registrazione non è stata scritta.\n%1").arg(verdict.message));
    return verdict;
}

} // namespace desk::posting
