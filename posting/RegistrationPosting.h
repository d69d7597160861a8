#pragma once

#include "posting/Registration.h"

namespace desk::posting {

// Writes the registration into the books (FondoDat) as one transaction: it is checked first
// (CheckAgreement), its number is taken under the lock of the agency record (0 for a
// carry-forward, which leaves the counter alone), and its rows are written in the order the books
// have always had them: Movimenti, the column rows and bills (Colonne, Titoli), Finanziario (the
// drawer before the transfers), Assegni, and the registration's seal (SealRegistration). Any
// failure leaves nothing written and the counter as it was, and is thrown on (RegistrationRefused,
// store::StoreError).
PostedRegistration PostRegistration(const Registration &registration);

} // namespace desk::posting
