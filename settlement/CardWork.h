#pragma once

#include "runtime/store/Table.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace desk::settlement {

// The card payments of the registration being composed (PagamentiCartaTmp) and the tables they
// are typed against: the circuits the agency accepts (CircuitiCarta) and its POS terminals
// (TerminaliPos). Each new card starts with what is still to be settled on the desk's own
// terminal; the drawer's card total (CassettoTmp.CartaEuro) follows the rows.
class CardWork
{
public:
    // remaining: what is still to be settled, in Euro, asked for each new card.
    CardWork(int desk, std::function<double()> remaining);

    store::Table &cards() { return m_cards; }

    // The terminal proposed at the desk; empty when it has none.
    QString deskTerminal();
    bool hasTerminal(const QString &terminal);
    // The circuit's description; empty when the agency has no such circuit.
    QString circuitName(const QString &circuit);
    // Every circuit, as code and description, in code order.
    QList<QPair<QString, QString>> circuits();

    // The sum of the card rows, in Euro.
    double total();
    // The drawer's card total becomes the sum of the card rows.
    void updateDrawerTotal(store::Table &drawer);
    // Every card of the registration goes (ESC, "N", a registration abandoned or posted).
    void empty();
    // The same for whoever holds no cursor of the card work table: a data module emptying its
    // settlement.
    static void emptyWork();
    // Whether the registration has any card.
    static bool anyWork();

private:
    int m_desk;
    std::function<double()> m_remaining;
    store::Table m_cards;
};

} // namespace desk::settlement
