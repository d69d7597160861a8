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
    // rounded to two decimals; also refreshes operationTotal().
    virtual double computeSquaring() = 0;
    virtual double operationTotal() const = 0;
    virtual double euroRate() const = 0;
    // Switches the main screen to the step in which F9 registers.
    virtual void enterConfirmMode() = 0;
    // The main screen's squaring display (squaringLabel).
    virtual void showSquaringText(const QString &text) = 0;
    // Top edge, in screen coordinates, for the financial transfer window.
    virtual int settlementTop() const = 0;
    // Whether Shift+Tab from the cheques-Lire box of the financial transfer goes back to the
    // cheques-Euro box (slipdesk) instead of on to the bank grid (rowdesk).
    virtual bool chequesLireTracksShift() const { return false; }

    // The registration being settled as the work tables hold it now, for the cash rules at the
    // end of the settlement.
    virtual posting::Registration settledRegistration() = 0;

    // The data module's settlement tables.
    virtual SettlementTables &tables() = 0;
};

} // namespace desk::settlement
