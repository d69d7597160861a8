#pragma once

#include "posting/Registration.h"

#include <QDate>
#include <QList>
#include <QString>

namespace desk::test {
class TempAliases;
}

// Registrations as the programs compose them, for the tests that post straight through the
// posting function: a rowdesk header, its column rows, premium bills and slipdesk's collection,
// cheques and transfers; and the card payments of a registration as the books keep them.
namespace desk::test::registrations {

inline const QDate WorkingDay(2024, 12, 14); // the working date of TempAliases' agency
inline constexpr double EuroRate = 1936.27;

// A rowdesk header, agent 12, zone Z1, "VERSAMENTO", shown as number 42.
posting::Registration header(const QString &reason, double total, int desk = 1,
                             const QDate &date = WorkingDay);
// A column row of reason VS01 without policy or bill.
posting::ColumnRow column(const QString &code, double entry, double exit);
// A bill due on 1/12/2024 with its late fee of 1,50; a provisional one ("P") carries the policy
// as its IP number.
posting::PremiumBill bill(const QString &policy, const QString &number, double premium,
                          const QString &outcome, const QString &code = QStringLiteral("IORD"));
// A collection as slipdesk composes it: reason MO30, the header described by its first payer.
posting::Registration collection(const QList<posting::PolicyPayment> &policies, double total);
// A cheque of the 10/12/2024 on bank abi, branch 01234.
posting::Cheque cheque(const QString &abi, const QString &number, double lire, double euro);
posting::Cheque cheque(double lire, double euro);
posting::BankTransfer transfer(const QString &account, double euro);
// A cash entry on the agents' column of desk 1 on the working day, reason VS01, agent 12, settled
// in Euro cash in the drawer.
posting::Registration cashEntry(double amount);

// The demo agency's POS terminals: 30041527 at desk 1 onto 3069/12000 c/c 000010045617,
// 30041528 at desk 2 onto 2008/12001 c/c 000100372854.
struct CardTerminal
{
    QString terminal;
    QString abi;
    QString cab;
    QString account;
    int desk = 0;
};
const QList<CardTerminal> &cardTerminals();
// Writes them into TerminaliPos.
void addCardTerminals(TempAliases &aliases);

// A card payment as the terminal's slip gives it; a refund has a negative amount and its own
// operation number and approval code.
struct CardSlip
{
    QString circuit;
    QString terminal;
    QString operation;
    QString approval;
    QString lastDigits;
    double amount = 0;
};
// Writes the card payments of a registration already in the books as a posting writes them: its
// PagamentiCarta rows, Riga 1, 2, ... in the order given, and for each terminal (one of
// cardTerminals()) one Finanziario row onto the terminal's account, marked CART, valued (and on
// the statement) the next working day, with the terminal's card total in ContanteEuro (the Lire
// and cheque fields 0, as a transfer's).
void writeCardPayments(TempAliases &aliases, int desk, int number, const QDate &date,
                       const QList<CardSlip> &slips);

} // namespace desk::test::registrations
