/*
 * Runs one posting from the cash check to the next registration, alternating between the data
 * module and the screen. The early returns all come before composeRegistration, so going back
 * posts nothing.
 */
#include "PostingStep.h"

#include "ledger/RegistrationLedger.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"

namespace desk::settlement {

using posting::SquaringChoice;

std::optional<posting::PostedRegistration> postAndShow(PostableRegistration &data,
                                                       PostingScreen &screen)
{
    const posting::Registration movements = data.readMovements();
    if (!screen.goOnDespiteCash(posting::judgeCash(movements)))
        return std::nullopt;
    const double squaring = posting::squaringOf(movements);
    // Stays empty when the registration squares, and is posted that way.
    std::optional<SquaringChoice> choice;
    if (squaring != 0.0) {
        choice = screen.askSquaring(squaring);
        if (choice == SquaringChoice::Torna)
            return std::nullopt;
        if (choice == SquaringChoice::Resto)
            data.giveChange(squaring);
    }
    // Read afresh after giveChange, so the change just given back is in what is posted; movements
    // was read before it.
    posting::Registration registration = data.composeRegistration();
    registration.squaring = choice;
    // Asked once squaring is set, so the screen sees the choice in the registration it describes.
    if (choice == SquaringChoice::Compensa) // a compensation row on the agents' column
        registration.compensationDescription = screen.compensationDescription(registration);
    const posting::PostedRegistration posted = posting::postRegistration(registration);
    screen.showPostingNotice(registration, posted);
    if (screen.accountingLinkOn() && posted.number != 0)
        ledger::linkRegistration(registration, posted.number, posting::withholding(registration));
    data.openNextRegistration(posted, [&screen] { screen.clearDisplay(); });
    return posted;
}

} // namespace desk::settlement
