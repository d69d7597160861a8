#include "SettlementTestHost.h"

#include "settlement/FinancialTransferDialog.h"
#include "settlement/SettlementRules.h"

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
    : TbMovimentiTmp(FondoDatLocale, QStringLiteral("MovimentiTmp.db")),
      CassettoTmp(FondoDatLocale, QStringLiteral("CassettoTmp.db")),
      TbFinanziarioTmp(FondoDatLocale, QStringLiteral("FinanziarioTmp.DB")),
      TbAssegniTmp(FondoDatLocale, QStringLiteral("AssegniTmp.DB")),
      TbBanche(FondoDat, QStringLiteral("ContiCorrentiBancari.DB")),
      TbAbi(FondoDat, QStringLiteral("Abi.DB"))
{
    TbAssegniTmp.onNewRecord = [](Table &t) { settlement::ChequeNewRecord(t); };
    TbAssegniTmp.beforePost = [this](Table &t) {
        settlement::ChequeBeforePost(t, TbAbi);
        return true;
    };
    TbAssegniTmp.afterPost = [this](Table &t) { settlement::ChequeAfterPost(t, *this); };
    TbFinanziarioTmp.onNewRecord = [this](Table &t) { settlement::TransferNewRecord(t, *this); };
    TbFinanziarioTmp.afterPost = [](Table &t) { settlement::TransferAfterPost(t); };

    // The registration being composed: its header stays in insert while the operator types.
    TbMovimentiTmp.open();
    TbMovimentiTmp.append();
    TbMovimentiTmp.setValue(QStringLiteral("Cassa"), 1);
    Screen.resize(800, 560);
}

SettlementTestHost::~SettlementTestHost() = default;

double SettlementTestHost::ComputeSquaring()
{
    Query columns(FondoDatLocale,
                  QStringLiteral("Select Sum(ColonnaEntrata) as TotEntrate, "
                                 "Sum(ColonnaUscita) as TotUscite from ColonneTmp"));
    Query transfers(FondoDatLocale,
                    QStringLiteral("Select Sum(ContanteEuro) as FCE from FinanziarioTmp"));
    Query drawer(
        FondoDatLocale,
        QStringLiteral("Select Sum(ContanteLire) as CCL, Sum(ContanteEuro) as CCE, "
                       "Sum(AssegnoLire) as CAL, Sum(AssegnoEuro) as CAE from CassettoTmp"));
    columns.open();
    transfers.open();
    drawer.open();
    m_operationTotal =
        columns.number(QStringLiteral("TotEntrate")) - columns.number(QStringLiteral("TotUscite"));
    return suite::RoundAmount(
        m_operationTotal - transfers.number(QStringLiteral("FCE")) -
        drawer.number(QStringLiteral("CCE")) - drawer.number(QStringLiteral("CAE")) -
        drawer.number(QStringLiteral("CCL")) / Rate - drawer.number(QStringLiteral("CAL")) / Rate);
}

void SettlementTestHost::Settle()
{
    const double squaring = ComputeSquaring();
    settlement::FinancialTransferDialog transfer(*this, &Screen);
    transfer.ShowSettlement(QStringLiteral("1"), QStringLiteral("1"), squaring,
                            store::formatNumber(m_operationTotal, QStringLiteral("#,##0.00")));
}

} // namespace desk::test
