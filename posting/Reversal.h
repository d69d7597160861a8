#pragma once

#include "posting/BooksRegistration.h"
#include "posting/Registration.h"

namespace desk::posting {

// The registration that cancels a posted one, built from the books' rows of the original as the
// operator saw them: same reason, agent and zone, the description naming the original, the total
// opposite; every column row mirrored (entry and exit swapped), every settlement row (drawer,
// transfers, cheques) with the opposite amount, every card payment refunded onto the same card
// (its operation number and approval code left empty: the refund's own, which the operator types
// into registration.settlement.cards before posting), every premium bill written again with its
// premium and late fee opposite (so that a bill's rows sum to nothing: collected no more), every
// ledger entry of the accounting link mirrored. Posted with postReversal.
struct Reversal
{
    BooksRegistration original; // as read when the operator chose it
    Registration registration;  // header, mirrored column rows, opposite settlement
    QList<BillRow> returnedBills;
    QList<LedgerEntry> ledgerEntries;
};

// "STORNO N.00042 DEL 14/12/2024": the number and the full date within the field.
QString reversalDescription(int number, const QDate &date);

// The refusals that need no more than the registration as read and the desk the operator works
// at: the carry-forward, a reversing or an already reversed registration, another desk's, a day
// other than the desk's working date. Throws RegistrationRefused.
void checkReversible(const BooksRegistration &original, int operatingDesk);

// The reversal of the registration as read. Checks it first (checkReversible).
Reversal reversalOf(const BooksRegistration &original, int operatingDesk);

// Inside the posting, under the lock: the original is in the books as it was read, else the
// reversal is refused (another workstation changed it in between), as it is when the books hold
// a reversal naming it already (its mark cleared by hand). Throws RegistrationRefused.
void checkUnchanged(const BooksRegistration &original);

// The registration of the same day that reversed this one (0: none), and the one a reversal
// cancels (0: it is none), as the books link them: the reversal names the original.
int reversingNumber(const BooksRegistration &original);
int reversedNumber(const BooksRegistration &reversal);
// The registration a reversal's description names (0: it names none).
int reversedNumber(const QString &description);

} // namespace desk::posting
