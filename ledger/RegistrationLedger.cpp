#include "RegistrationLedger.h"

#include "LedgerEntryDialog.h"

#include "posting/PostingRules.h"

namespace desk::ledger {

void linkRegistration(const posting::Registration &registration, int number, double withholding)
{
    for (const posting::AgentMovement &movement : posting::agentMovementsOf(registration)) {
        const QString agent = movement.compensation ? QString() : registration.agent;
        const double joined = movement.compensation ? 0.0 : withholding;
        linkLedgerEntry(registration.desk, number, registration.date, movement.entry + joined,
                        movement.exit, agent);
    }
}

} // namespace desk::ledger
