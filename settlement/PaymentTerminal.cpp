/*
 * Settles a card payment whose start got no answer by asking for its status, and implements the
 * terminal whose answers the operator types.
 */
#include "PaymentTerminal.h"

#include <utility>

namespace desk::settlement {

using State = TerminalAnswer::State;

TerminalAnswer takeCardPayment(PaymentTerminal &terminal, double amountEuro, int asks)
{
    TerminalAnswer answer = terminal.startPayment(amountEuro);
    // A first answer of Taken or NotTaken is returned at once. With asks = 3 there are at most
    // three status queries and four starts; a restart that gets no answer uses up the remaining
    // asks.
    for (int asked = 0; answer.state == State::NoAnswer && asked < asks; ++asked) {
        answer = terminal.lastPaymentStatus();
        // Refused or never started: nothing was taken, so it may be started once more.
        if (answer.state == State::NotTaken)
            answer = terminal.startPayment(amountEuro);
    }
    return answer;
}

TypedSlipTerminal::TypedSlipTerminal(SlipTyped slipTyped, BatchTyped batchTyped)
    : m_slipTyped(std::move(slipTyped)), m_batchTyped(std::move(batchTyped))
{
}

TerminalAnswer TypedSlipTerminal::startPayment(double amountEuro)
{
    const std::optional<posting::CardPayment> slip = m_slipTyped(amountEuro);
    // No slip counts as NotTaken, so this terminal gives no NoAnswer.
    m_last = slip ? TerminalAnswer{State::Taken, *slip} : TerminalAnswer{State::NotTaken, {}};
    return m_last;
}

TerminalAnswer TypedSlipTerminal::lastPaymentStatus()
{
    return m_last;
}

std::optional<double> TypedSlipTerminal::batchTotal()
{
    return m_batchTyped();
}

} // namespace desk::settlement
