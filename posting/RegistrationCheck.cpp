#include "RegistrationCheck.h"

#include "PostingRules.h"

#include "runtime/store/Formats.h"
#include "runtime/suite/Values.h"

namespace desk::posting {

namespace {

QString amountText(double amount)
{
    return store::formatNumber(amount, QStringLiteral("#,##0.00"));
}

void refuse(const QString &reason)
{
    throw RegistrationRefused(QStringLiteral("La registrazione non è stata scritta: %1.\n"
                                             "Controllare la registrazione e registrarla di nuovo.")
                                  .arg(reason));
}

} // namespace

void CheckAgreement(const Registration &registration)
{
    const double balance = ColumnsBalance(registration);
    if (suite::RoundAmount(registration.total - balance) != 0.0)
        refuse(QStringLiteral("il totale dell'operazione (%1) non corrisponde ai movimenti delle "
                              "colonne (%2)")
                   .arg(amountText(registration.total), amountText(balance)));

    const double squaring = Squaring(registration);
    const double settled = registration.total - squaring;
    const auto choice = registration.squaring;
    if (choice == SquaringChoice::Torna)
        refuse(QStringLiteral("la quadratura non è stata confermata"));
    if (choice == SquaringChoice::Compensa && squaring == 0.0)
        refuse(QStringLiteral("non c'è nessuna differenza da compensare"));
    const bool mustSquare = !choice || choice == SquaringChoice::Resto;
    if (mustSquare && squaring != 0.0)
        refuse(QStringLiteral("il regolato (%1) non corrisponde al totale dell'operazione (%2)")
                   .arg(amountText(settled), amountText(registration.total)));
}

} // namespace desk::posting
