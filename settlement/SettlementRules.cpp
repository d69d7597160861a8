#include "SettlementRules.h"

#include "SettlementHost.h"

#include "runtime/store/Table.h"

#include <QDate>

namespace desk::settlement {

using store::Table;

void chequeNewRecord(Table &cheques, SettlementHost &host)
{
    host.tables().chequeList().propose(cheques, QStringLiteral("ImportoEuro"));
}

void chequeBeforePost(Table &cheques, Table &bankRegister)
{
    cheques.setValue(QStringLiteral("Filiale"),
                     branchName(bankRegister, cheques.value(QStringLiteral("ABI")).toString(),
                                cheques.value(QStringLiteral("CAB")).toString()));
}

void chequeAfterPost(Table &cheques, SettlementHost &host)
{
    SettlementTables &tables = host.tables();
    if (tables.chequeListRemaining()) {
        tables.storeChequeTotals();
        tables.setChequeListRemaining(host.computeSquaring());
    }
    cheques.append();
}

void transferNewRecord(Table &transfers, SettlementHost &host)
{
    const QDate today = QDate::currentDate();
    transfers.setValue(QStringLiteral("ContanteEuro"), host.computeSquaring());
    transfers.setValue(QStringLiteral("DataValuta"), today);
    transfers.setValue(QStringLiteral("DataEC"), today);
}

void transferAfterPost(Table &transfers)
{
    transfers.append();
}

QString bankName(Table &bankRegister, const QString &abi)
{
    if (!bankRegister.isOpen())
        bankRegister.open();
    return bankRegister.findKey({abi, QStringLiteral("00000")})
               ? bankRegister.value(QStringLiteral("Banca")).toString()
               : QStringLiteral("SPORTELLO BANCARIO NON CODIFICATO");
}

QString branchName(Table &bankRegister, const QString &abi, const QString &cab)
{
    if (!bankRegister.isOpen())
        bankRegister.open();
    return bankRegister.findKey({abi, cab})
               ? bankRegister.value(QStringLiteral("Filiale")).toString()
               : QStringLiteral("FILIALE NON CODIFICATA");
}

void installSettlementRules(Table &cheques, Table &transfers, Table &bankRegister,
                            std::function<SettlementHost &()> host)
{
    cheques.onNewRecord = [host](Table &t) { chequeNewRecord(t, host()); };
    cheques.beforePost = [&bankRegister](Table &t) {
        chequeBeforePost(t, bankRegister);
        return true;
    };
    cheques.afterPost = [host](Table &t) { chequeAfterPost(t, host()); };
    transfers.onNewRecord = [host](Table &t) { transferNewRecord(t, host()); };
    transfers.afterPost = [](Table &t) { transferAfterPost(t); };
}

} // namespace desk::settlement
