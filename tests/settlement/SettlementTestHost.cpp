#include "SettlementTestHost.h"

#include "settlement/FinancialTransferDialog.h"
#include "settlement/SettlementRules.h"
#include "settlement/SettlementWork.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/suite/Values.h"

namespace desk::test {

using store::FondoDat;
using store::FondoDatLocale;
using store::Query;
using store::Table;

SettlementTestHost::SettlementTestHost()
    : headerWork(FondoDatLocale, QStringLiteral("MovimentiTmp.db")),
      drawerWork(FondoDatLocale, QStringLiteral("CassettoTmp.db")),
      transfersWork(FondoDatLocale, QStringLiteral("FinanziarioTmp.DB")),
      chequesWork(FondoDatLocale, QStringLiteral("AssegniTmp.DB")),
      bankAccounts(FondoDat, QStringLiteral("ContiCorrentiBancari.DB")),
      bankRegister(FondoDat, QStringLiteral("Abi.DB"))
{
    settlement::installSettlementRules(chequesWork, transfersWork, bankRegister,
                                       [this]() -> settlement::SettlementHost & { return *this; });

    // The registration being composed: its header stays in insert while the operator types.
    headerWork.open();
    headerWork.append();
    headerWork.setValue(QStringLiteral("Cassa"), 1);
    hostScreen.resize(800, 560);
}

SettlementTestHost::~SettlementTestHost() = default;

posting::Registration SettlementTestHost::settledRegistration()
{
    posting::Registration registration;
    registration.total = m_operationTotal;
    registration.euroRate = rate;
    registration.settlement = m_tables.read();
    return registration;
}

double SettlementTestHost::computeSquaring()
{
    Query columns(FondoDatLocale,
                  QStringLiteral("Select Sum(ColonnaEntrata) as TotEntrate, "
                                 "Sum(ColonnaUscita) as TotUscite from ColonneTmp"));
    Query transfers(
        FondoDatLocale,
        QStringLiteral("Select Sum(ContanteEuro) as TransferCashEuro from FinanziarioTmp"));
    Query drawer(
        FondoDatLocale,
        QStringLiteral("Select Sum(ContanteLire) as CashLire, Sum(ContanteEuro) as CashEuro, "
                       "Sum(AssegnoLire) as ChequesLire, Sum(AssegnoEuro) as ChequesEuro, "
                       "Sum(CartaEuro) as CardsEuro from CassettoTmp"));
    columns.open();
    transfers.open();
    drawer.open();
    m_operationTotal =
        columns.number(QStringLiteral("TotEntrate")) - columns.number(QStringLiteral("TotUscite"));
    return suite::roundAmount(
        m_operationTotal - transfers.number(QStringLiteral("TransferCashEuro")) -
        drawer.number(QStringLiteral("CashEuro")) - drawer.number(QStringLiteral("ChequesEuro")) -
        drawer.number(QStringLiteral("CardsEuro")) -
        drawer.number(QStringLiteral("CashLire")) / rate -
        drawer.number(QStringLiteral("ChequesLire")) / rate);
}

void SettlementTestHost::settle()
{
    const double squaring = computeSquaring();
    settlement::FinancialTransferDialog transfer(*this, &hostScreen);
    transfer.showSettlement(QStringLiteral("1"), QStringLiteral("1"), squaring,
                            store::formatNumber(m_operationTotal, QStringLiteral("#,##0.00")));
}

} // namespace desk::test
