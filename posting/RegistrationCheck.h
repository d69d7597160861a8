#pragma once

#include "posting/Registration.h"

#include <QString>

#include <stdexcept>

namespace desk::posting {

// A registration refused before anything is written; the message is for the operator.
class RegistrationRefused : public std::runtime_error
{
public:
    explicit RegistrationRefused(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The last word before a registration reaches the books, whatever the screen did: it moves a
// column or collects a bill, the cheques listed are those its drawer counts, its total is
// what its column rows and bills move, the card rows make up its card total, and its settlement
// covers the total, the difference being given back as change (Resto, already in the drawer),
// compensated on the agents' column (Compensa) or left open by the operator's choice (Forza).
// Throws RegistrationRefused.
void checkAgreement(const Registration &registration);

// The card rows make up the card total, and each is a payment its slip vouches for: an amount,
// circuit, terminal, operation number and approval code, and the card's last four digits only.
// Part of checkAgreement; a reversal's refunds are held to it too. Throws RegistrationRefused.
void checkCardPayments(const Registration &registration);

// The card's last four digits, exactly: what a card payment keeps of the card's number.
bool isLastDigits(const QString &text);

} // namespace desk::posting
