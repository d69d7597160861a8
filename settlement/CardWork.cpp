#include "CardWork.h"

#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

#include <utility>

namespace desk::settlement {

using store::FondoDat;
using store::FondoDatLocale;
using store::Table;

namespace {

const QString CardTable = QStringLiteral("PagamentiCartaTmp");

} // namespace

CardWork::CardWork(int desk, std::function<double()> remaining)
    : m_desk(desk), m_remaining(std::move(remaining)), m_cards(FondoDatLocale, CardTable)
{
    m_cards.onNewRecord = [this](Table &t) {
        const double remaining = m_remaining();
        if (remaining > 0)
            t.setValue(QStringLiteral("Importo"), remaining);
        t.setValue(QStringLiteral("Terminale"), deskTerminal());
    };
}

QString CardWork::deskTerminal()
{
    const QVariantList row = store::Database::of(FondoDat).readRow(
        QStringLiteral("SELECT Terminale FROM TerminaliPos WHERE Cassa = ? ORDER BY Terminale"),
        {m_desk}, QStringLiteral("TerminaliPos"));
    return row.isEmpty() ? QString() : row[0].toString();
}

bool CardWork::hasTerminal(const QString &terminal)
{
    return !terminal.isEmpty() &&
           !store::Database::of(FondoDat)
                .readRow(QStringLiteral("SELECT 1 FROM TerminaliPos WHERE Terminale = ?"),
                         {terminal}, QStringLiteral("TerminaliPos"))
                .isEmpty();
}

QString CardWork::circuitName(const QString &circuit)
{
    const QVariantList row = store::Database::of(FondoDat).readRow(
        QStringLiteral("SELECT Descrizione FROM CircuitiCarta WHERE Circuito = ?"), {circuit},
        QStringLiteral("CircuitiCarta"));
    return row.isEmpty() ? QString() : row[0].toString();
}

QList<QPair<QString, QString>> CardWork::circuits()
{
    QList<QPair<QString, QString>> list;
    store::Database::of(FondoDat).read(
        QStringLiteral("SELECT Circuito, Descrizione FROM CircuitiCarta ORDER BY Circuito"), {},
        [&](const QVariantList &row) {
            list.append({row[0].toString(), row[1].toString()});
        },
        QStringLiteral("CircuitiCarta"));
    return list;
}

double CardWork::total()
{
    const QVariantList row = store::Database::of(FondoDatLocale)
                                 .readRow(QStringLiteral("SELECT SUM(Importo) FROM ") + CardTable);
    return suite::RoundAmount(row.value(0).toDouble());
}

void CardWork::updateDrawerTotal(Table &drawer)
{
    drawer.open();
    drawer.edit();
    const double sum = total();
    drawer.setValue(QStringLiteral("CartaEuro"), sum == 0.0 ? QVariant() : QVariant(sum));
    drawer.post();
}

void CardWork::empty()
{
    m_cards.close();
    m_cards.emptyTable();
}

void CardWork::emptyWork()
{
    Table cards(FondoDatLocale, CardTable);
    cards.emptyTable();
}

bool CardWork::anyWork()
{
    return !store::Database::of(FondoDatLocale)
                .readRow(QStringLiteral("SELECT 1 FROM ") + CardTable + QStringLiteral(" LIMIT 1"))
                .isEmpty();
}

} // namespace desk::settlement
