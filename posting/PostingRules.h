#pragma once

#include "posting/Registration.h"

#include <QList>
#include <QString>

#include <functional>

namespace desk::posting {

// The rules by which the three programs' registrations differ, each written here once.

// The agents' column, and the outcome of a bill the agent pays in advance.
inline const QString AgentsColumn = QStringLiteral("AGEN");
inline const QString AdvanceOutcome = QStringLiteral("A");

// A compensation row carries these in place of a policy and a bill.
inline const QString CompensationPolicy = QStringLiteral("99999999");
inline const QString CompensationBill = QStringLiteral("9999999999");

// The compensation row of a registration squared with Compensa: the open difference leaves the
// agents' column. It follows the bills of the first policy, or the column rows where there are
// no policies.
ColumnRow compensationRow(double squaring, const QString &description, const QString &reason);

// The column rows of one premium bill: its premium enters the bill's column and, for a bill the
// agent paid in advance ("A"), leaves the agents' column again.
QList<ColumnRow> billColumnRows(const PremiumBill &bill, const QString &payer,
                                const QString &reason);

// The description of a collection's header: "Inc.Quiet." and the payer of its first policy.
QString collectionDescription(const QString &firstPayer);

// stubdesk's whole settlement: one transfer of the amount onto the agency's postal account,
// valued today.
inline const QString PostalAbi = QStringLiteral("0001");
inline const QString PostalCab = QStringLiteral("00001");
BankTransfer postalTransfer(const QString &account, double amount,
                            const QDate &today = QDate::currentDate());

// The day a terminal's acquirer pays the card payments of a day in: the next day from Monday to
// Friday.
QDate nextWorkingDay(const QDate &day);

// What the registration's column rows and bills move in all, entries less exits: what its total
// must be, and the total the screens show. The compensation row, which the posting adds, is no
// part of it.
double columnsBalance(const Registration &registration);

// The total less what the settlement covers (cash, cheques, cards, transfers; Lire at the Euro
// rate, no Lire being nothing whatever the rate), rounded to the cent, in the order the screens
// have always subtracted it. The screens show it and the posting checks it: it is worked out
// nowhere else.
double squaringOf(const Registration &registration);

// Walks the registration's rows in the order they are written into the books: the column rows,
// then for each policy each bill's column rows followed by the bill itself; the compensation row
// (Compensa) after the first policy's bills, or after the column rows where there is no policy.
void visitRows(const Registration &registration,
               const std::function<void(const ColumnRow &)> &columnRow,
               const std::function<void(const PremiumBill &, const PolicyPayment &)> &bill = {});

// A movement of the agents' column of a posted registration: one ledger entry of the accounting
// link each. A compensation row (its description ends in "(Acc/Add)") is nobody's.
struct AgentMovement
{
    double entry = 0.0;
    double exit = 0.0;
    bool compensation = false;
};
QList<AgentMovement> agentMovementsOf(const Registration &registration);

// rowdesk: the withholding (the RITA column's entry) that joins the agent's entry in the ledger.
double withholding(const Registration &registration);

} // namespace desk::posting
