#include "SettlementRules.h"

#include "SettlementHost.h"

#include "runtime/store/Table.h"

#include <QDate>

namespace desk::settlement {

using store::Table;

void ChequeNewRecord(Table &cheques, SettlementHost &host)
{
    const std::optional<double> remaining = host.Tables().chequeListRemaining();
    if (remaining && *remaining > 0)
        cheques.setValue(QStringLiteral("ImportoEuro"), *remaining);
}

void ChequeBeforePost(Table &cheques, Table &bankRegister)
{
    cheques.setValue(QStringLiteral("Filiale"),
                     BranchName(bankRegister, cheques.value(QStringLiteral("ABI")).toString(),
                                cheques.value(QStringLiteral("CAB")).toString()));
}

void ChequeAfterPost(Table &cheques, SettlementHost &host)
{
    SettlementTables &tables = host.Tables();
    if (tables.chequeListRemaining()) {
        tables.storeChequeTotals();
        tables.setChequeListRemaining(host.ComputeSquaring());
    }
    cheques.append();
}

void TransferNewRecord(Table &transfers, SettlementHost &host)
{
    const QDate today = QDate::currentDate();
    transfers.setValue(QStringLiteral("ContanteEuro"), host.ComputeSquaring());
    transfers.setValue(QStringLiteral("DataValuta"), today);
    transfers.setValue(QStringLiteral("DataEC"), today);
}

void TransferAfterPost(Table &transfers)
{
    transfers.append();
}

QString BankName(Table &bankRegister, const QString &abi)
{
    if (!bankRegister.isOpen())
        bankRegister.open();
    return bankRegister.findKey({abi, QStringLiteral("00000")})
               ? bankRegister.value(QStringLiteral("Banca")).toString()
               : QStringLiteral("SPORTELLO BANCARIO NON CODIFICATO");
}

QString BranchName(Table &bankRegister, const QString &abi, const QString &cab)
{
    if (!bankRegister.isOpen())
        bankRegister.open();
    return bankRegister.findKey({abi, cab})
               ? bankRegister.value(QStringLiteral("Filiale")).toString()
               : QStringLiteral("FILIALE NON CODIFICATA");
}

void InstallSettlementRules(Table &cheques, Table &transfers, Table &bankRegister,
                            std::function<SettlementHost &()> host)
{
    cheques.onNewRecord = [host](Table &t) { ChequeNewRecord(t, host()); };
    cheques.beforePost = [&bankRegister](Table &t) {
        ChequeBeforePost(t, bankRegister);
        return true;
    };
    cheques.afterPost = [host](Table &t) { ChequeAfterPost(t, host()); };
    transfers.onNewRecord = [host](Table &t) { TransferNewRecord(t, host()); };
    transfers.afterPost = [](Table &t) { TransferAfterPost(t); };
}

} // namespace desk::settlement
