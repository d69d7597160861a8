/*
 * Builds registrations and their parts (column rows, bills, cheques, transfers, card payments)
 * from a few arguments and fixed values, and writes card terminals and card payments as table rows
 * through TempAliases. The builders touch no tables and return plain values that a test can change
 * before use. The two writing functions share the terminal list: one stores it as rows, the other
 * takes bank and account from it.
 */
#include "Registrations.h"

#include "TempAliases.h"

#include "posting/PostingRules.h"

#include <QMap>

#include <algorithm>

namespace desk::test::registrations {

using namespace desk::posting;

// Fills the head only: column rows, policies and settlement are left for the caller to add.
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

// Late fee, branch and due date are the same for each bill, so expected amounts have to allow for
// the 1.5 fee.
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
    // Only outcome "P" carries an ipNumber, which then repeats the policy number.
    b.ipNumber = outcome == QLatin1String("P") ? policy : QString();
    b.outcome = outcome;
    b.column = code;
    return b;
}

// Needs at least one policy, since the description comes from the first one's payer. The total is
// taken as given, not summed from the policies.
Registration collection(const QList<PolicyPayment> &policies, double total)
{
    Registration r = header(QStringLiteral("MO30"), total);
    r.agent.clear();
    r.policies = policies;
    r.description = collectionDescription(policies.first().payer);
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

// Operation and approval numbers derive from the last digits: "1234" gives "OP1234" and "A1234",
// so two cards with equal digits share both.
CardPayment card(const QString &circuit, const QString &terminal, double euro,
                 const QString &lastDigits)
{
    return {
        circuit,    terminal, QStringLiteral("OP") + lastDigits, QStringLiteral("A") + lastDigits,
        lastDigits, euro};
}

// The amount goes in three places, total, column entry and drawer cash, so that they agree; a test
// that changes one must change the others to keep that.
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

// Returns a reference to one list, which lets callers pair cbegin() and cend() from separate
// calls.
const QList<CardTerminal> &cardTerminals()
{
    static const QList<CardTerminal> terminals{
        {QStringLiteral("30041527"), QStringLiteral("3069"), QStringLiteral("12000"),
         QStringLiteral("000010045617"), 1},
        {QStringLiteral("30041528"), QStringLiteral("2008"), QStringLiteral("12001"),
         QStringLiteral("000100372854"), 2}};
    return terminals;
}

void addCardTerminals(TempAliases &aliases)
{
    for (const CardTerminal &t : cardTerminals())
        aliases.insert(QStringLiteral("TerminaliPos"),
                       {{"Terminale", t.terminal},
                        {"Descrizione", QStringLiteral("POS SPORTELLO %1").arg(t.desk)},
                        {"ABI", t.abi},
                        {"CAB", t.cab},
                        {"NumeroCC", t.account},
                        {"Cassa", t.desk}});
}

// Writes one PagamentiCarta row per slip and one Finanziario row per terminal. Slips of 10 and 20
// on one terminal and 5 on another give three payment rows and two totals, 30 and 5. No slips, no
// rows.
void writeCardPayments(TempAliases &aliases, int desk, int number, const QDate &date,
                       const QList<CardSlip> &slips)
{
    const QVariantMap key{
        {"Cassa", desk}, {"NumeroRegistrazione", number}, {"DataRegistrazione", date}};
    // The next working day, Monday to Friday.
    QDate valueDate = date.addDays(1);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: from Friday 13 December 2024 the loop
    // passes Saturday and Sunday and stops at Monday the 16th. Public holidays are not skipped.
    while (valueDate.dayOfWeek() > 5)
        valueDate = valueDate.addDays(1);
    // Sorted by terminal number, so the totals are written in that order whatever the order of the
    // slips.
    QMap<QString, double> byTerminal;
    int row = 0;
    for (const CardSlip &slip : slips) {
        // Each row starts from a copy of the key, which ties payments and totals to the same
        // registration.
        QVariantMap values = key;
        values.insert({{"Riga", ++row},
                       {"Circuito", slip.circuit},
                       {"Terminale", slip.terminal},
                       {"NumeroOperazione", slip.operation},
                       {"CodiceAutorizzazione", slip.approval},
                       {"UltimeCifre", slip.lastDigits},
                       {"Importo", slip.amount}});
        aliases.insert(QStringLiteral("PagamentiCarta"), values);
        byTerminal[slip.terminal] += slip.amount;
    }
    for (auto total = byTerminal.cbegin(); total != byTerminal.cend(); ++total) {
        const auto terminal =
            std::find_if(cardTerminals().cbegin(), cardTerminals().cend(),
                         [&](const CardTerminal &t) { return t.terminal == total.key(); });
        // A slip has to name a terminal of cardTerminals(); the iterator is dereferenced below,
        // and the assertion is absent from builds without asserts.
        Q_ASSERT(terminal != cardTerminals().cend());
        QVariantMap values = key;
        // The two codes are joined as text: "3069" and "12000" give "306912000".
        values.insert({{"ABICAB", terminal->abi + terminal->cab},
                       {"NumeroCC", terminal->account},
                       {"Ragioneria", 1},
                       {"DataValuta", valueDate},
                       {"DataEC", valueDate},
                       {"CausaleMastrino", CardSettlementReason},
                       {"ContanteEuro", total.value()},
                       {"ContanteLire", 0.0},
                       {"AssegnoEuro", 0.0},
                       {"AssegnoLire", 0.0}});
        aliases.insert(QStringLiteral("Finanziario"), values);
    }
}

} // namespace desk::test::registrations
