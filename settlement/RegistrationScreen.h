#pragma once

namespace desk::settlement {

class SettlementHost;

// What every program's data module reads of its main screen, rowdesk, slipdesk and stubdesk
// alike: the desk it works at and the host of the settlement windows (what it shows it says by
// its signals). Each program adds its own small part (ColumnScreen,
// premiums::PremiumCollectionScreen).
class RegistrationScreen
{
public:
    virtual ~RegistrationScreen() = default;

    virtual int desk() const = 0;
    // The screen's part of the settlement windows, for the settlement rows of the data module;
    // none in a program settled without them (stubdesk's postal transfer).
    virtual SettlementHost *settlement() { return nullptr; }
};

} // namespace desk::settlement
