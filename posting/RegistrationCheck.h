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
// what its column rows and bills move, and its settlement covers the total, the difference being
// given back as change (Resto, already in the drawer), compensated on the agents' column
// (Compensa) or left open by the operator's choice (Forza). Throws RegistrationRefused.
void CheckAgreement(const Registration &registration);

} // namespace desk::posting
