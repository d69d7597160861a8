#include "SettledAmounts.h"

#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

namespace desk::settlement {

using store::FondoDatLocale;

SettledAmounts::SettledAmounts()
    : transferCashQuery(
          FondoDatLocale,
          QStringLiteral("Select Sum(ContanteEuro) as TransferCashEuro  from FinanziarioTmp")),
      drawerTotalsQuery(
          FondoDatLocale,
          QStringLiteral("Select Sum(ContanteLire) as CashLire, Sum(ContanteEuro) as CashEuro, "
                         "Sum(AssegnoLire) as ChequesLire, Sum(AssegnoEuro) as ChequesEuro  "
                         "from CassettoTmp"))
{
}

double SettledAmounts::Squaring(double owed, double euroRate)
{
    transferCashQuery.open();
    drawerTotalsQuery.open();
    // Subtracted one by one, in this order, as the squaring always was.
    const double squaring =
        suite::RoundAmount(owed - transferCashQuery.number(QStringLiteral("TransferCashEuro")) -
                           drawerTotalsQuery.number(QStringLiteral("CashEuro")) -
                           drawerTotalsQuery.number(QStringLiteral("ChequesEuro")) -
                           drawerTotalsQuery.number(QStringLiteral("CashLire")) / euroRate -
                           drawerTotalsQuery.number(QStringLiteral("ChequesLire")) / euroRate);
    transferCashQuery.close();
    drawerTotalsQuery.close();
    return squaring;
}

} // namespace desk::settlement
