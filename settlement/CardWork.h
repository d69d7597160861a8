#pragma once

#include "SlipListWork.h"

#include "runtime/store/Table.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace desk::settlement {

class PaymentTerminal;

// The card payments of the registration being composed (PagamentiCartaTmp) and the tables they
// are typed against: the circuits the agency accepts (CircuitiCarta) and its POS terminals
// (TerminaliPos). The settlement's tables hold it; the card list binds to cards() and changes the
// rows through the verbs. While the list is open each new card starts with what is still to be
// settled on the desk's own terminal, each card is taken through the list's terminal before it is
// stored, and the drawer's card total (CassettoTmp.CartaEuro) follows the rows.
class CardWork
{
public:
    explicit CardWork(store::Table &drawer);

    store::Table &cards() { return m_cards; }

    // The terminal proposed at the desk of the open list; empty when it has none.
    QString deskTerminal();
    bool hasTerminal(const QString &terminal);
    // The circuit's description; empty when the agency has no such circuit.
    QString circuitName(const QString &circuit);
    // Every circuit, as code and description, in code order.
    QList<QPair<QString, QString>> circuits();

    // The card list opened on a new card: the desk's, the terminal that takes each card and what
    // is still to be settled, in Euro, asked at the opening and after each card stored.
    void openCardList(int desk, PaymentTerminal &terminal, std::function<double()> remaining);
    // The card under the cursor edited.
    void editCard();
    // The circuit picked for the card being typed.
    void takeCircuit(const QString &circuit);
    // A terminal the agency does not have: the desk's is proposed again.
    void proposeDeskTerminal();
    // F2 in the list: the card being typed is kept when it is a whole slip the terminal took,
    // dropped otherwise; the drawer's card total follows.
    void keepCards();
    // ESC in the list: every card of the registration goes, also those of an earlier opening;
    // the drawer's card total follows.
    void abandonCards();
    // The list closed: no card is taken through its terminal any more.
    void closeCardList();

    // The sum of the card rows, in Euro.
    double total();
    // Whether the registration has any card.
    bool any();
    // Every card goes, the drawer left as it is: the whole settlement being emptied.
    void empty();
    // The same for a data module that holds no settlement's tables.
    static void emptyWork();

private:
    // A card is stored only as a whole slip with an amount, taken through the terminal, whose
    // answer is what is stored; any other stays in edit.
    bool takeCard();
    // The drawer's card total becomes the sum of the card rows.
    void storeDrawerTotal();

    store::Table &m_drawer;
    store::Table m_cards;
    int m_desk = 0;
    PaymentTerminal *m_terminal = nullptr;
    std::function<double()> m_remaining;
    SlipListWork m_list;
};

} // namespace desk::settlement
