#include "SettlementWork.h"

#include "runtime/store/Table.h"

namespace desk::settlement {

using store::Table;

posting::Settlement ReadSettlement(const SettlementTables &tables)
{
    Table &drawer = tables.drawer;
    Table &transfers = tables.transfers;
    Table &cheques = tables.cheques;
    for (Table *t : {&drawer, &transfers, &cheques}) {
        t->open();
        t->checkBrowseMode(); // saves a changed pending row, drops an untouched one
    }
    posting::Settlement settlement;
    const QVector<Table::Row> drawerRows = drawer.rows();
    // An amount never typed is 0.
    const auto amount = [&](const char *field) {
        return drawerRows.isEmpty()
                   ? 0.0
                   : drawer.valueIn(drawerRows.first(), QString::fromLatin1(field)).toDouble();
    };
    settlement.drawer = {amount("ContanteLire"), amount("ContanteEuro"), amount("AssegnoLire"),
                         amount("AssegnoEuro")};
    for (const Table::Row &row : transfers.rows()) {
        const auto value = [&](const char *field) {
            return transfers.valueIn(row, QString::fromLatin1(field));
        };
        settlement.transfers.append({value("ABICAB").toString(), value("NumeroCC").toString(),
                                     value("DataValuta").toDate(), value("DataEC").toDate(),
                                     value("ContanteEuro").toDouble()});
    }
    for (const Table::Row &row : cheques.rows()) {
        const auto value = [&](const char *field) {
            return cheques.valueIn(row, QString::fromLatin1(field));
        };
        settlement.cheques.append(
            {value("ABI").toString(), value("CAB").toString(), value("NumeroAssegno").toString(),
             value("TipoPagamento").toString(), value("DataAssegno").toDate(),
             value("Banca").toString(), value("Filiale").toString(),
             value("ImportoLire").toDouble(), value("ImportoEuro").toDouble()});
    }
    return settlement;
}

} // namespace desk::settlement
