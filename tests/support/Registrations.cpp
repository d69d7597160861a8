#include "Registrations.h"

#include "posting/PostingRules.h"

namespace desk::test::registrations {

using namespace desk::posting;

Registration header(const QString &reason, double total, int desk, const QDate &date)
{
    Registration r;
    r.desk = desk;
    r.date = date;
    r.shownNumber = 42;
    r.reason = reason;
    r.agent = QStringLiteral("12");
    r.zone = QStringLiteral("Z1");
    r.description = QStringLiteral("VERSAMENTO");
    r.total = total;
    r.euroRate = EuroRate;
    return r;
}

ColumnRow column(const QString &code, double entry, double exit)
{
    return {code,
            QStringLiteral("00000000"),
            QStringLiteral("0000000000"),
            QStringLiteral("VERSAMENTO"),
            entry,
            exit,
            QString(),
            QStringLiteral("VS01")};
}

PremiumBill bill(const QString &policy, const QString &number, double premium,
                 const QString &outcome, const QString &code)
{
    PremiumBill b;
    b.policy = policy;
    b.bill = number;
    b.branch = QStringLiteral("01");
    b.due = QDate(2024, 12, 1);
    b.premium = premium;
    b.lateFee = 1.5;
    b.ipNumber = outcome == QLatin1String("P") ? policy : QString();
    b.outcome = outcome;
    b.column = code;
    return b;
}

Registration collection(const QList<PolicyPayment> &policies, double total)
{
    Registration r = header(QStringLiteral("MO30"), total);
    r.agent.clear();
    r.policies = policies;
    r.description = CollectionDescription(policies.first().payer);
    r.collectionDate = QDate(2024, 12, 13);
    return r;
}

Cheque cheque(const QString &abi, const QString &number, double lire, double euro)
{
    return {abi,
            QStringLiteral("01234"),
            number,
            QStringLiteral("B"),
            QDate(2024, 12, 10),
            QStringLiteral("BANCA ") + abi,
            QStringLiteral("FILIALE ") + abi,
            lire,
            euro};
}

Cheque cheque(double lire, double euro)
{
    return cheque(QStringLiteral("03069"), QStringLiteral("000000123456"), lire, euro);
}

BankTransfer transfer(const QString &account, double euro)
{
    return {QStringLiteral("030690100"), account, QDate(2024, 12, 12), QDate(2024, 12, 13), euro};
}

Registration cashEntry(double amount)
{
    Registration r;
    r.desk = 1;
    r.date = WorkingDay;
    r.reason = QStringLiteral("VS01");
    r.agent = QStringLiteral("12");
    r.description = QStringLiteral("VERSAMENTO");
    r.total = amount;
    r.euroRate = EuroRate;
    ColumnRow row;
    row.column = QStringLiteral("AGEN");
    row.policy = QStringLiteral("00000000");
    row.bill = QStringLiteral("0000000000");
    row.description = QStringLiteral("VERSAMENTO");
    row.entry = amount;
    row.reason = QStringLiteral("VS01");
    r.columnRows << row;
    r.settlement.drawer.cashEuro = amount;
    return r;
}

} // namespace desk::test::registrations
