#pragma once

#include "runtime/store/Query.h"

namespace desk::settlement {

// What the settlement of the registration being composed already covers: the cash and cheques
// in the drawer and the bank transfers, Lire taken at the Euro rate.
class SettledAmounts
{
public:
    SettledAmounts();

    // owed less everything settled, rounded to the cent: the squaring the screens show.
    double Squaring(double owed, double euroRate);

private:
    store::Query transferCashQuery;
    store::Query drawerTotalsQuery;
};

} // namespace desk::settlement
