#pragma once

#include "posting/Registration.h"

namespace desk::ledger {

// The accounting link of a posted registration: one ledger entry for each movement of the
// agents' column, in the order they were written, each confirmed by the operator in the
// accounting screen. The compensation row is nobody's; every other movement is the
// registration's agent's, its entry joined by the withholding where the program has one.
// Each entry is its own unit, made after the registration is safe.
void linkRegistration(const posting::Registration &registration, int number,
                      double withholding = 0.0);

} // namespace desk::ledger
