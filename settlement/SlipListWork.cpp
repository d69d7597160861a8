#include "SlipListWork.h"

#include "runtime/store/Table.h"

#include <utility>

namespace desk::settlement {

void SlipListWork::open(double remaining, std::function<void(double remaining)> changed)
{
    m_remaining = remaining;
    m_changed = std::move(changed);
}

void SlipListWork::close()
{
    m_remaining.reset();
    m_changed = nullptr;
}

void SlipListWork::setRemaining(double remaining)
{
    if (!m_remaining)
        return;
    m_remaining = remaining;
    if (m_changed)
        m_changed(remaining);
}

void SlipListWork::propose(store::Table &slips, const QString &amountField) const
{
    if (m_remaining && *m_remaining > 0)
        slips.setValue(amountField, *m_remaining);
}

} // namespace desk::settlement
