#include "CashTold.h"

#include "runtime/controls/FocusEvents.h"
#include "runtime/frame/MessageBoxes.h"

#include <QWidget>

namespace desk::settlement {

bool TellCashVerdict(const posting::CashVerdict &verdict)
{
    if (verdict.allowed())
        return true;
    if (verdict.warnOnly)
        return suite::AskConfirmation(verdict.message +
                                      QStringLiteral("\n\nProseguire comunque con il contante?"));
    suite::ShowWarning(verdict.message);
    return false;
}

bool GoOnDespiteCash(const posting::CashVerdict &verdict, QWidget &screen,
                     const std::function<void()> &settleAgain)
{
    if (TellCashVerdict(verdict))
        return true;
    controls::FocusEvents::afterFocusChange(&screen, settleAgain);
    return false;
}

} // namespace desk::settlement
