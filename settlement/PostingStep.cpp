#include "PostingStep.h"

#include "ledger/RegistrationLedger.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"

namespace desk::settlement {

using posting::SquaringChoice;

std::optional<posting::PostedRegistration> PostAndShow(PostableRegistration &data,
                                                       PostingScreen &screen)
{
    const posting::Registration movements = data.ReadMovements();
    if (!screen.GoOnDespiteCash(posting::JudgeCash(movements)))
        return std::nullopt;
    const double squaring = posting::Squaring(movements);
    std::optional<SquaringChoice> choice;
    if (squaring != 0.0) {
        choice = screen.AskSquaring(squaring);
        if (choice == SquaringChoice::Torna)
            return std::nullopt;
        if (choice == SquaringChoice::Resto)
            data.GiveChange(squaring);
    }
    posting::Registration registration = data.ComposeRegistration();
    registration.squaring = choice;
    if (choice == SquaringChoice::Compensa) // a compensation row on the agents' column
        registration.compensationDescription = screen.CompensationDescription(registration);
    const posting::PostedRegistration posted = posting::PostRegistration(registration);
    screen.ShowPostingNotice(registration, posted);
    if (screen.AccountingLinkOn() && posted.number != 0)
        ledger::LinkRegistration(registration, posted.number, posting::Withholding(registration));
    data.OpenNextRegistration(posted, [&screen] { screen.ClearDisplay(); });
    return posted;
}

} // namespace desk::settlement
