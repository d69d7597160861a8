#include "SettlementWork.h"

#include "runtime/store/Database.h"

namespace desk::settlement {

using store::FondoDatLocale;
using store::Table;

SettlementReader::SettlementReader()
    : m_drawer(FondoDatLocale, QStringLiteral("CassettoTmp.db")),
      m_transfers(FondoDatLocale, QStringLiteral("FinanziarioTmp.DB")),
      m_cheques(FondoDatLocale, QStringLiteral("AssegniTmp.DB"))
{
}

posting::Settlement SettlementReader::read()
{
    for (Table *t : {&m_drawer, &m_transfers, &m_cheques})
        t->open();
    posting::Settlement settlement;
    const QVector<Table::Row> drawerRows = m_drawer.rows();
    // An amount never typed is 0.
    const auto amount = [&](const char *field) {
        return drawerRows.isEmpty()
                   ? 0.0
                   : m_drawer.valueIn(drawerRows.first(), QString::fromLatin1(field)).toDouble();
    };
    settlement.drawer = {amount("ContanteLire"), amount("ContanteEuro"), amount("AssegnoLire"),
                         amount("AssegnoEuro")};
    for (const Table::Row &row : m_transfers.rows()) {
        const auto value = [&](const char *field) {
            return m_transfers.valueIn(row, QString::fromLatin1(field));
        };
        settlement.transfers.append({value("ABICAB").toString(), value("NumeroCC").toString(),
                                     value("DataValuta").toDate(), value("DataEC").toDate(),
                                     value("ContanteEuro").toDouble()});
    }
    for (const Table::Row &row : m_cheques.rows()) {
        const auto value = [&](const char *field) {
            return m_cheques.valueIn(row, QString::fromLatin1(field));
        };
        settlement.cheques.append(
            {value("ABI").toString(), value("CAB").toString(), value("NumeroAssegno").toString(),
             value("TipoPagamento").toString(), value("DataAssegno").toDate(),
             value("Banca").toString(), value("Filiale").toString(),
             value("ImportoLire").toDouble(), value("ImportoEuro").toDouble()});
    }
    for (Table *t : {&m_drawer, &m_transfers, &m_cheques})
        t->close();
    return settlement;
}

void SaveSettlementRows(const SettlementTables &tables)
{
    for (Table *t : {&tables.drawer, &tables.transfers, &tables.cheques}) {
        t->open();
        t->checkBrowseMode();
    }
}

} // namespace desk::settlement
