#pragma once

#include "posting/SquaringChoice.h"
#include "settlement/PostingStep.h"

#include <QString>

namespace desk::test {

// The desk programs' posting step with nobody at the screen, as the concurrency, crash and stress
// tests and the benchmarks post: a registration that does not square takes the given choice
// (left open, Forza, unless told otherwise), nothing is shown, no ledger entry follows. Returns
// the number the registration was posted under.
int postUnattended(settlement::PostableRegistration &data,
                   posting::SquaringChoice choice = posting::SquaringChoice::Forza,
                   const QString &compensationDescription = QString());

} // namespace desk::test
