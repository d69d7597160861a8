#include "SettledAmounts.h"

#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

namespace desk::settlement {

using store::FondoDatLocale;

SettledAmounts::SettledAmounts()
    : QSFinTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteEuro) as FCE  from FinanziarioTmp")),
      QSCasTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteLire) as CCL, Sum(ContanteEuro) as CCE, "
                              "Sum(AssegnoLire) as CAL, Sum(AssegnoEuro) as CAE  "
                              "from CassettoTmp"))
{}

double SettledAmounts::Squaring(double owed, double euroRate)
{
    QSFinTmp.open();
    QSCasTmp.open();
    // Subtracted one by one, in this order, as the squaring always was.
    const double squaring = suite::RoundAmount(
        owed - QSFinTmp.number(QStringLiteral("FCE")) - QSCasTmp.number(QStringLiteral("CCE")) -
        QSCasTmp.number(QStringLiteral("CAE")) - QSCasTmp.number(QStringLiteral("CCL")) / euroRate -
        QSCasTmp.number(QStringLiteral("CAL")) / euroRate);
    QSFinTmp.close();
    QSCasTmp.close();
    return squaring;
}

} // namespace desk::settlement
