#pragma once

#include <QDate>
#include <QString>

namespace desk::settlement {

class SettlementHost;

// What every program's data module reads of and shows on its main screen, rowdesk, slipdesk and
// stubdesk alike: the desk it works at, the registration being composed, and the host of the
// settlement windows. Each program adds its own small part (ColumnScreen,
// premiums::PremiumCollectionScreen).
class RegistrationScreen
{
public:
    virtual ~RegistrationScreen() = default;

    virtual int CashDesk() const = 0;
    // registrationNumberLabel and registrationDateLabel: the registration being composed.
    virtual void ShowRegistration(const QString &number, const QDate &date) = 0;
    // The screen's part of the settlement windows, for the settlement rows of the data module;
    // none in a program settled without them (stubdesk's postal transfer).
    virtual SettlementHost *Settlement() { return nullptr; }
};

} // namespace desk::settlement
