#pragma once

#include "posting/Registration.h"

#include <functional>
#include <optional>

namespace desk::settlement {

// What a terminal answers about a payment: taken (with its slip), not taken (refused, or never
// started), or nothing at all (it did not answer in time: the payment may have been taken).
struct TerminalAnswer
{
    enum class State { Taken, NotTaken, NoAnswer };
    State state = State::NoAnswer;
    posting::CardPayment slip; // Taken only
};

// A POS terminal as the settlement sees it, whatever drives it: the operator typing the slip
// (TypedSlipTerminal) or a protocol driver. Each call returns when the terminal answered or gave
// up answering (NoAnswer).
class PaymentTerminal
{
public:
    virtual ~PaymentTerminal() = default;

    // Starts a payment of an amount in Euro (negative: a refund onto the card).
    virtual TerminalAnswer startPayment(double amountEuro) = 0;
    // What became of the last payment started.
    virtual TerminalAnswer lastPaymentStatus() = 0;
    // The total of the terminal's open batch, in Euro; none when it cannot be read.
    virtual std::optional<double> batchTotal() = 0;
};

// Takes a payment so that it is never taken twice nor lost: when the terminal does not answer,
// what became of the payment is asked before anything else, and the payment is started again
// only when the terminal says it was not taken. NoAnswer, after asking as many times as given,
// means the payment must be looked up on the terminal itself, never started again blindly.
TerminalAnswer takeCardPayment(PaymentTerminal &terminal, double amountEuro, int asks = 3);

// The terminal without a link: the operator takes the payment on it, then types what its slip
// says (slipTyped: the slip of the amount, none when the operator gave up); the batch total is
// the one the operator reads off its batch report.
class TypedSlipTerminal : public PaymentTerminal
{
public:
    using SlipTyped = std::function<std::optional<posting::CardPayment>(double amountEuro)>;
    using BatchTyped = std::function<std::optional<double>()>;
    TypedSlipTerminal(SlipTyped slipTyped, BatchTyped batchTyped);

    TerminalAnswer startPayment(double amountEuro) override;
    TerminalAnswer lastPaymentStatus() override;
    std::optional<double> batchTotal() override;

private:
    SlipTyped m_slipTyped;
    BatchTyped m_batchTyped;
    TerminalAnswer m_last{TerminalAnswer::State::NotTaken, {}};
};

} // namespace desk::settlement
