#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace desk::store {
class Table;
}

namespace desk::settlement {

// What the settlement keeps while one of its slip lists (the cheques', the cards') is open: what
// is still to be settled, which a new slip starts with, worked out again by the slips' rules as
// each slip is stored, once the drawer's total of the slips followed it, and told to the list
// (changed); none when the list is closed.
class SlipListWork
{
public:
    void open(double remaining, std::function<void(double remaining)> changed);
    void close();
    std::optional<double> remaining() const { return m_remaining; }
    // While the list is open: what is left now, told to the list.
    void setRemaining(double remaining);
    // A new slip's amount: what is still to be settled, when something is.
    void propose(store::Table &slips, const QString &amountField) const;

private:
    std::optional<double> m_remaining;
    std::function<void(double remaining)> m_changed;
};

} // namespace desk::settlement
