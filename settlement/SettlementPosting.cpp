#include "SettlementPosting.h"

#include "runtime/store/Table.h"

#include <QStringList>

namespace desk::settlement {

using store::Table;

namespace {

void appendDrawerRow(const RegistrationKey &key, Table &drawer, Table &finanziario)
{
    const QStringList amounts{"ContanteLire", "ContanteEuro", "AssegnoLire", "AssegnoEuro"};
    bool moved = false;
    for (const QString &f : amounts)
        moved = moved || drawer.fieldByName(f).asFloat() != 0.0;
    if (!moved)
        return;
    const QDate today = QDate::currentDate();
    finanziario.append();
    suite::SetRegistrationKey(finanziario, key);
    finanziario.setValue(QStringLiteral("ABICAB"), QStringLiteral("000000001"));
    finanziario.setValue(QStringLiteral("NumeroCC"), QStringLiteral("00000000000000000000"));
    finanziario.setValue(QStringLiteral("Ragioneria"), 1);
    finanziario.setValue(QStringLiteral("CausaleMastrino"), key.reason);
    finanziario.setValue(QStringLiteral("DataValuta"), today);
    finanziario.setValue(QStringLiteral("DataEC"), today);
    for (const QString &f : amounts)
        finanziario.setValue(f, drawer.fieldByName(f).asFloat()); // an amount never typed is 0
    finanziario.post();
}

void appendChequeRows(const RegistrationKey &key, Table &cheques, Table &assegni)
{
    for (const Table::Row &cheque : cheques.rows()) {
        assegni.append();
        suite::SetRegistrationKey(assegni, key);
        for (const char *f :
             {"ABI", "CAB", "NumeroAssegno", "TipoPagamento", "DataAssegno", "Banca", "Filiale"})
            assegni.setValue(QString::fromLatin1(f),
                             cheques.valueIn(cheque, QString::fromLatin1(f)));
        for (const char *f : {"ImportoLire", "ImportoEuro"}) // an amount never typed is 0
            assegni.setValue(QString::fromLatin1(f),
                             cheques.valueIn(cheque, QString::fromLatin1(f)).toDouble());
        assegni.setValue(QStringLiteral("FlagDistinta"), QStringLiteral("0"));
        assegni.post();
    }
}

} // namespace

void AppendTransferRows(const RegistrationKey &key, Table &transfers, Table &finanziario)
{
    for (const Table::Row &transfer : transfers.rows()) {
        finanziario.append();
        suite::SetRegistrationKey(finanziario, key);
        for (const char *f : {"ABICAB", "NumeroCC", "DataValuta", "DataEC"})
            finanziario.setValue(QString::fromLatin1(f),
                                 transfers.valueIn(transfer, QString::fromLatin1(f)));
        finanziario.setValue(QStringLiteral("Ragioneria"), 1);
        finanziario.setValue(QStringLiteral("CausaleMastrino"), key.reason);
        finanziario.setValue(QStringLiteral("ContanteEuro"),
                             transfers.valueIn(transfer, QStringLiteral("ContanteEuro")).toDouble());
        for (const char *f : {"ContanteLire", "AssegnoLire", "AssegnoEuro"})
            finanziario.setValue(QString::fromLatin1(f), 0.0);
        finanziario.post();
    }
}

void AppendSettlementRows(const RegistrationKey &key, const SettlementTables &tables)
{
    tables.finanziario.openForAppend();
    appendDrawerRow(key, tables.drawer, tables.finanziario);
    AppendTransferRows(key, tables.transfers, tables.finanziario);
    tables.finanziario.close();
    tables.assegni.openForAppend();
    appendChequeRows(key, tables.cheques, tables.assegni);
    tables.assegni.close();
}

} // namespace desk::settlement
