#pragma once

#include "posting/Registration.h"

namespace desk::posting {

// Writes the registration into the books (FondoDat) as one transaction: it is checked first
// (checkAgreement), its number is taken under the lock of the agency record (0 for a
// carry-forward, which leaves the counter alone), and its rows are written in the order the books
// have always had them: Movimenti, the column rows and bills (Colonne, Titoli), Finanziario (the
// drawer before the transfers), Assegni, and the registration's seal (sealRegistration). Any
// failure leaves nothing written and the counter as it was, and is thrown on (RegistrationRefused,
// store::StoreError). A connection lost while the commit is under way is answered from the books,
// by the registration's seal: written, it returns; not written, a StoreError says so; books out of
// reach throw the CommitUnknown error, and posting the same registration again looks for it first.
PostedRegistration postRegistration(const Registration &registration);

// What the status bar says once a registration is posted: its number and total, or the other
// number it took than the one shown.
QString postedNotice(const Registration &registration, const PostedRegistration &posted);

struct Reversal;

// Writes a reversal (reversalOf) the same way, as one transaction under the desk's next number:
// checked again first (checkReversible), then, under the lock, the original compared with the
// books (checkUnchanged); the reversal's rows follow the order above, then the bills written
// again, the mirrored ledger entries, and the original marked Stornato. Throws as
// postRegistration does.
PostedRegistration postReversal(const Reversal &reversal);

} // namespace desk::posting
