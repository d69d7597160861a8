#pragma once

#include "posting/Registration.h"
#include "settlement/SettlementWork.h"

#include <QString>

class QWidget;

namespace desk::settlement {

// What the settlement windows need of the program that opens them: its main screen's squaring
// and confirmation step, and its data module's work tables. rowdesk and slipdesk each implement
// it; the windows never include a program's own headers.
class SettlementHost
{
public:
    virtual ~SettlementHost() = default;

    // Operation total minus cash, cheques and transfers, in Euro, Lire divided by the rate,
    // rounded to two decimals; also refreshes OperationTotal().
    virtual double ComputeSquaring() = 0;
    virtual double OperationTotal() const = 0;
    virtual double EuroRate() const = 0;
    // Switches the main screen to the step in which F9 registers.
    virtual void EnterConfirmMode() = 0;
    // The main screen's squaring display (squaringLabel).
    virtual void ShowSquaringText(const QString &text) = 0;
    // Top edge, in screen coordinates, for the financial transfer window.
    virtual int SettlementTop() const = 0;
    // Whether Shift+Tab from the cheques-Lire box of the financial transfer goes back to the
    // cheques-Euro box (slipdesk) instead of on to the bank grid (rowdesk).
    virtual bool ChequesLireTracksShift() const { return false; }

    // The registration being settled as the work tables hold it now, for the cash rules at the
    // end of the settlement.
    virtual posting::Registration SettledRegistration() = 0;

    // The data module's settlement tables.
    virtual SettlementTables &Tables() = 0;
};

} // namespace desk::settlement
