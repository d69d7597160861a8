#pragma once

#include "runtime/suite/AgencyHeader.h"

namespace desk::frame {

// A program cannot work without the agency record or with a Euro rate of zero or less: tells the
// operator and returns false, and the start stops there.
bool checkAgencyHeader(const suite::AgencyHeader &header);

} // namespace desk::frame
