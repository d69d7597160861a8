/*
 * Turns a cash verdict into a yes or no for the caller: an allowed one passes silently, a warning
 * becomes a question, and a refusal is shown.
 */
#include "CashTold.h"

#include "runtime/controls/FocusEvents.h"
#include "runtime/frame/MessageBoxes.h"

#include <QWidget>

namespace desk::settlement {

bool tellCashVerdict(const posting::CashVerdict &verdict)
{
    if (verdict.allowed())
        return true;
    if (verdict.warnOnly)
        return frame::askConfirmation(verdict.message +
                                      QStringLiteral("\n\nProseguire comunque con il contante?"));
    frame::showWarning(verdict.message);
    return false;
}

bool goOnDespiteCash(const posting::CashVerdict &verdict, QWidget &screen,
                     const std::function<void()> &settleAgain)
{
    if (tellCashVerdict(verdict))
        return true;
    // Reached after a declined warning as well as a refusal, so both lead back to the settlement.
    controls::FocusEvents::afterFocusChange(&screen, settleAgain);
    return false;
}

} // namespace desk::settlement
