#include "SettlementWork.h"

#include "SettlementRules.h"

#include "runtime/store/Database.h"

namespace desk::settlement {

using store::FondoDatLocale;
using store::Table;

void takeHeaderFields(posting::Registration &registration, Table &header)
{
    const auto text = [&](const char *field) {
        return header.fieldByName(QString::fromLatin1(field)).asString();
    };
    registration.reason = text("CausaleMastrino");
    registration.agent = text("Agente");
    registration.zone = text("Zona");
    registration.cogeReason = text("CausaleC");
    registration.withholdingAmount = text("ImpR");
    registration.withholdingRate = text("AliR");
    registration.description = text("DescrizioneOperazione");
}

void saveSettlementRows(SettlementTables &tables)
{
    // A closed table has no row pending.
    for (Table *t : {&tables.drawer(), &tables.transfers(), &tables.cheques()})
        if (t->isOpen())
            t->checkBrowseMode();
}

SettlementTables::SettlementTables(Table &header, Table &drawer, Table &transfers, Table &cheques,
                                   Table &bankAccounts, Table &bankRegister)
    : m_header(header), m_drawer(drawer), m_transfers(transfers), m_cheques(cheques),
      m_bankAccounts(bankAccounts), m_bankRegister(bankRegister),
      m_chequeTotals(FondoDatLocale, QStringLiteral("Select Sum(ImportoLire) as LireAssegni, "
                                                    "Sum(ImportoEuro) as EuroAssegni ") +
                                         QStringLiteral("From AssegniTmp"))
{
}

void SettlementTables::editDrawer()
{
    m_drawer.open();
    m_drawer.edit();
}

void SettlementTables::setDrawerDesk(int desk)
{
    editDrawer();
    m_drawer.setValue(QStringLiteral("Cassa"), desk);
}

void SettlementTables::storeDrawer()
{
    m_drawer.post();
}

bool SettlementTables::hasCheques()
{
    m_cheques.open();
    const bool any = !m_cheques.isEmpty();
    m_cheques.close();
    return any;
}

void SettlementTables::dropCheques()
{
    m_cheques.close();
    m_cheques.emptyTable();
    m_drawer.setValue(QStringLiteral("AssegnoEuro"), QVariant());
    m_drawer.setValue(QStringLiteral("AssegnoLire"), QVariant());
}

void SettlementTables::dropCards()
{
    m_cardWork.empty();
    m_drawer.setValue(QStringLiteral("CartaEuro"), QVariant());
}

void SettlementTables::beginCheque()
{
    m_cheques.open();
    m_cheques.append();
}

void SettlementTables::editCheque(bool atRestOnly)
{
    if (!atRestOnly || m_cheques.state() == Table::State::Browse)
        m_cheques.edit();
}

void SettlementTables::storeChequeTotals()
{
    m_chequeTotals.open();
    m_drawer.open();
    m_drawer.edit();
    m_drawer.setValue(QStringLiteral("AssegnoLire"),
                      m_chequeTotals.number(QStringLiteral("LireAssegni")));
    m_drawer.setValue(QStringLiteral("AssegnoEuro"),
                      m_chequeTotals.number(QStringLiteral("EuroAssegni")));
    m_drawer.post();
    m_chequeTotals.close();
}

bool SettlementTables::settleChequeInEuro(double lire)
{
    if (m_cheques.fieldByName(QStringLiteral("ImportoEuro")).asFloat() != 0.0) {
        m_cheques.setValue(QStringLiteral("ImportoLire"), 0.0);
        return true;
    }
    m_cheques.setValue(QStringLiteral("ImportoLire"), lire);
    return false;
}

bool SettlementTables::offerChequeInEuro(double euro)
{
    if (m_cheques.fieldByName(QStringLiteral("ImportoLire")).asFloat() != 0.0)
        return false;
    m_cheques.setValue(QStringLiteral("ImportoEuro"), euro);
    return true;
}

bool SettlementTables::checkPaymentType()
{
    const QString type = m_cheques.value(QStringLiteral("TipoPagamento")).toString();
    if (type == QLatin1String("B") || type == QLatin1String("C") || type == QLatin1String("V"))
        return true;
    if (type.isEmpty()) {
        m_cheques.setValue(QStringLiteral("TipoPagamento"), QStringLiteral("B"));
        return true;
    }
    m_cheques.setValue(QStringLiteral("TipoPagamento"), QVariant());
    return false;
}

void SettlementTables::markChequeIdentification()
{
    const auto mark = [this](const QString &field, int width) {
        if (m_cheques.value(field).toString().isEmpty())
            m_cheques.setValue(field, QString(width, QLatin1Char('!')));
    };
    mark(QStringLiteral("ABI"), 4);
    mark(QStringLiteral("CAB"), 5);
    mark(QStringLiteral("NumeroAssegno"), 10);
}

void SettlementTables::nameChequeBank()
{
    m_cheques.setValue(QStringLiteral("Banca"),
                       bankName(m_bankRegister, m_cheques.value(QStringLiteral("ABI")).toString()));
}

void SettlementTables::takeReadCheque(const QString &number, const QString &abi, const QString &cab)
{
    m_cheques.setValue(QStringLiteral("NumeroAssegno"), number);
    m_cheques.setValue(QStringLiteral("ABI"), abi);
    m_cheques.setValue(QStringLiteral("CAB"), cab);
    m_cheques.setValue(QStringLiteral("Banca"), bankName(m_bankRegister, abi));
    m_cheques.post();
}

void SettlementTables::keepCheques()
{
    m_cheques.edit();
    const bool cheque = !m_cheques.value(QStringLiteral("ABI")).toString().isEmpty() &&
                        (m_cheques.fieldByName(QStringLiteral("ImportoEuro")).asFloat() != 0.0 ||
                         m_cheques.fieldByName(QStringLiteral("ImportoLire")).asFloat() != 0.0);
    if (cheque)
        m_cheques.post();
    else
        m_cheques.cancel();
    storeChequeTotals();
}

void SettlementTables::abandonCheques()
{
    m_cheques.close();
    m_cheques.emptyTable();
    storeChequeTotals();
}

void SettlementTables::openChequeList(double remaining,
                                      std::function<void(double remaining)> changed)
{
    m_chequeList.open(remaining, std::move(changed));
}

void SettlementTables::closeChequeList()
{
    m_chequeList.close();
}

void SettlementTables::setChequeListRemaining(double remaining)
{
    m_chequeList.setRemaining(remaining);
}

void SettlementTables::openTransfers()
{
    m_transfers.open();
    if (m_transfers.isEmpty())
        m_transfers.append();
    else
        m_transfers.edit();
}

void SettlementTables::editTransfer()
{
    if (m_transfers.isOpen())
        m_transfers.edit();
}

void SettlementTables::takeAccount()
{
    m_transfers.setValue(QStringLiteral("NumeroCC"),
                         m_bankAccounts.value(QStringLiteral("NumeroCC")));
    m_transfers.setValue(QStringLiteral("ABICAB"),
                         m_bankAccounts.value(QStringLiteral("ABI")).toString() +
                             m_bankAccounts.value(QStringLiteral("CAB")).toString());
    m_transfers.setValue(QStringLiteral("Ragioneria"),
                         m_bankAccounts.value(QStringLiteral("Ragioneria")).toString());
}

void SettlementTables::keepTransfers()
{
    if (m_transfers.isOpen()) {
        if (!m_transfers.value(QStringLiteral("NumeroCC")).toString().isEmpty())
            m_transfers.post();
        else if (m_transfers.isEditing() || !m_transfers.isEmpty())
            m_transfers.remove(); // an empty table has no row to drop
    }
    m_transfers.close();
}

void SettlementTables::dropSettlement()
{
    for (Table *t : {&m_transfers, &m_cheques, &m_drawer}) {
        t->close();
        t->emptyTable();
    }
    m_cardWork.empty();
}

void SettlementTables::storeHeader()
{
    if (m_header.isEditing())
        m_header.post();
}

const posting::Settlement &SettlementTables::read()
{
    return m_read.get([this] {
        posting::Settlement settlement;
        static const QStringList drawerFields{"ContanteLire", "ContanteEuro", "AssegnoLire",
                                              "AssegnoEuro", "CartaEuro"};
        const QVector<Table::Row> drawer = m_drawer.rows(drawerFields);
        // An amount never typed is 0.
        const auto amount = [&](int field) {
            return drawer.isEmpty() ? 0.0 : drawer.first()[field].toDouble();
        };
        settlement.drawer = {amount(0), amount(1), amount(2), amount(3)};
        settlement.cardsEuro = amount(4);
        static const QStringList transferFields{"ABICAB", "NumeroCC", "DataValuta", "DataEC",
                                                "ContanteEuro"};
        for (const Table::Row &row : m_transfers.rows(transferFields))
            settlement.transfers.append({row[0].toString(), row[1].toString(), row[2].toDate(),
                                         row[3].toDate(), row[4].toDouble()});
        static const QStringList chequeFields{"ABI",           "CAB",         "NumeroAssegno",
                                              "TipoPagamento", "DataAssegno", "Banca",
                                              "Filiale",       "ImportoLire", "ImportoEuro"};
        for (const Table::Row &row : m_cheques.rows(chequeFields))
            settlement.cheques.append({row[0].toString(), row[1].toString(), row[2].toString(),
                                       row[3].toString(), row[4].toDate(), row[5].toString(),
                                       row[6].toString(), row[7].toDouble(), row[8].toDouble()});
        static const QStringList cardFields{"Circuito",         "Terminale",
                                            "NumeroOperazione", "CodiceAutorizzazione",
                                            "UltimeCifre",      "Importo"};
        for (const Table::Row &row : m_cardWork.cards().rows(cardFields))
            settlement.cards.append({row[0].toString(), row[1].toString(), row[2].toString(),
                                     row[3].toString(), row[4].toString(), row[5].toDouble()});
        return settlement;
    });
}

} // namespace desk::settlement
