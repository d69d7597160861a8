#pragma once

#include "posting/CashLimits.h"

#include <functional>

class QWidget;

namespace desk::settlement {

// What the cash rules say of the registration being settled, told to the operator: a refusal
// shown, a warning (the agency's setting) asked. True when the cash is allowed or the operator
// chose to go on despite the warning.
bool tellCashVerdict(const posting::CashVerdict &verdict);

// At F9: the verdict told; a refusal opens the settlement again (settleAgain), the focus on its
// cash box, once the key's handling is over on the screen. True when the posting goes on.
bool goOnDespiteCash(const posting::CashVerdict &verdict, QWidget &screen,
                     const std::function<void()> &settleAgain);

} // namespace desk::settlement
