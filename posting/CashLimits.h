#pragma once

#include "posting/Registration.h"
#include "runtime/suite/CashSettings.h"

#include <QString>

#include <functional>

namespace desk::posting {

// What the cash rules say of a registration: nothing when its cash is allowed.
struct CashVerdict
{
    QString message;       // for the operator: the rule, the amounts, the bills named
    bool warnOnly = false; // the agency wants the operator told instead of the cash refused
    // The version of the rules judged by, which the books' posting function verifies
    // (store::CashRulesFunction); empty where the rules are read afresh at each judgement (SQLite)
    // or the registration takes no cash.
    QString rulesVersion;

    bool allowed() const { return message.isEmpty(); }
};

// The cash a registration takes, in Euro: cash in Euro plus the Lire at the agency's rate, less
// the change it still owes back (a settlement beyond the total before the squaring was chosen:
// Resto takes it out of the cash).
double cashTaken(const Registration &registration);

// The cash a contract (policy) took in the books in a calendar year, by the registrations that
// collected its bills, reversed ones and reversals left out.
using ContractCashInBooks = std::function<double(const QString &policy, int year)>;

// The rules on the registration's cash: the most cash of one registration; no cash for a bill of
// a life branch; the yearly cash of an other non-life contract, this registration's share added
// to what the books hold. The cash goes first to the bills without a limit (motor liability and
// branches without a rule), then to other non-life, and only what is left to life; a contract's
// share is the cash left for the restricted bills up to what it owes in this registration.
CashVerdict judgeCash(const Registration &registration, const suite::CashSettings &settings,
                      const ContractCashInBooks &booksCash);
// The same on the agency's settings and its books (FondoDat). Reads nothing when the
// registration takes no cash. On PostgreSQL books with the posting function the rules are kept
// per connection with their version, which the posting verifies: a verdict that allows the cash
// may come from the rules kept, one that refuses or warns is always judged on the rules as the
// books hold them now. Dropping the rules kept (forgetCashRules) has the next judgement read them.
CashVerdict judgeCash(const Registration &registration);
void forgetCashRules();

// The posting's own word on the cash: throws RegistrationRefused when the rules refuse it and the
// agency does not want a warning instead. Returns the verdict, with the version of the rules.
CashVerdict checkCash(const Registration &registration);

} // namespace desk::posting
