#pragma once

#include "runtime/suite/AgencyHeader.h"

namespace desk::suite {

// A program cannot work without the agency record or with a Euro rate of zero or less: tells the
// operator and returns false, and the start stops there.
bool CheckAgencyHeader(const AgencyHeader &header);

} // namespace desk::suite
