/*
 * Keeps the card rows of a registration and, while the list is open, brings the drawer's CartaEuro
 * up to their sum. Most of the work hangs on the card table's hooks: posting a row first runs
 * takeCard(), then stores the drawer total, asks again what remains and appends a new row, which
 * is filled in as it is created. openCardList() supplies the terminal and the remainder those
 * hooks need. Closing the list switches them off, so keepCards() and abandonCards() store the
 * drawer total themselves.
 */
#include "CardWork.h"

#include "PaymentTerminal.h"

#include "posting/RegistrationCheck.h"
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

CardWork::CardWork(Table &drawer) : m_drawer(drawer), m_cards(FondoDatLocale, CardTable)
{
    // Fills a new row only while the list is open, which is when m_list has a remainder.
    m_cards.onNewRecord = [this](Table &t) {
        if (!m_list.remaining())
            return;
        m_list.propose(t, QStringLiteral("Importo"));
        t.setValue(QStringLiteral("Terminale"), deskTerminal());
    };
    // Returning false stops the post and leaves the row in edit. With no terminal set the list is
    // closed, and rows are stored unchecked.
    m_cards.beforePost = [this](Table &) { return !m_terminal || takeCard(); };
    // The drawer follows each card stored, and the list ends in a row ready for typing.
    m_cards.afterPost = [this](Table &t) {
        if (!m_list.remaining())
            return;
        // The order matters: the drawer gets its new total before the remainder is asked, so that
        // the figure can count this card, and the remainder is set before append(), whose new row
        // proposes it. After a card of 60 out of 100, the next row starts at 40.
        storeDrawerTotal();
        m_list.setRemaining(m_remaining());
        t.append();
    };
}

QString CardWork::deskTerminal()
{
    // A desk may have several terminals; the ordering makes the one with the lowest code the
    // proposal.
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

void CardWork::openCardList(int desk, PaymentTerminal &terminal, std::function<double()> remaining)
{
    m_desk = desk;
    m_terminal = &terminal;
    m_remaining = std::move(remaining);
    // The list is opened before the append below, because the new-record hook leaves the row blank
    // while there is no remainder.
    m_list.open(m_remaining(), nullptr);
    m_cards.open();
    m_cards.append();
}

void CardWork::editCard()
{
    m_cards.edit();
}

void CardWork::takeCircuit(const QString &circuit)
{
    m_cards.setValue(QStringLiteral("Circuito"), circuit);
}

void CardWork::proposeDeskTerminal()
{
    m_cards.setValue(QStringLiteral("Terminale"), deskTerminal());
}

bool CardWork::takeCard()
{
    const double amount = m_cards.fieldByName(QStringLiteral("Importo")).asFloat();
    const auto filled = [&](const char *field) {
        return !m_cards.value(QString::fromLatin1(field)).toString().trimmed().isEmpty();
    };
    // All of this is checked before the terminal is asked, so a partly typed slip never reaches
    // it. The fields are tested first and the two table lookups last.
    if (amount == 0.0 || !filled("NumeroOperazione") || !filled("CodiceAutorizzazione") ||
        !posting::isLastDigits(m_cards.value(QStringLiteral("UltimeCifre")).toString()) ||
        circuitName(m_cards.value(QStringLiteral("Circuito")).toString()).isEmpty() ||
        !hasTerminal(m_cards.value(QStringLiteral("Terminale")).toString()))
        return false;
    const TerminalAnswer answer = takeCardPayment(*m_terminal, amount);
    if (answer.state != TerminalAnswer::State::Taken)
        return false;
    // The terminal's amount replaces the typed one. The row is still in edit here, so the change
    // is stored by the same post.
    m_cards.setValue(QStringLiteral("Importo"), answer.slip.amountEuro);
    return true;
}

void CardWork::keepCards()
{
    m_list.close(); // the last card is taken as any other, but no new one follows it
    m_cards.edit();
    // A refused or partly typed row is cancelled. The terminal must still be set at this point:
    // once closeCardList() has cleared it, the row would be stored without takeCard().
    if (!m_cards.post())
        m_cards.cancel();
    closeCardList();
    m_cards.close();
    // Needed here because the after-post hook does nothing once the list is closed.
    storeDrawerTotal();
}

void CardWork::abandonCards()
{
    closeCardList();
    empty();
    storeDrawerTotal();
}

void CardWork::closeCardList()
{
    m_terminal = nullptr;
    m_remaining = nullptr;
    m_list.close();
}

double CardWork::total()
{
    const QVariantList row = store::Database::of(FondoDatLocale)
                                 .readRow(QStringLiteral("SELECT SUM(Importo) FROM ") + CardTable);
    // SUM over no rows gives null, which reads as 0.0.
    return suite::roundAmount(row.value(0).toDouble());
}

bool CardWork::any()
{
    return !store::Database::of(FondoDatLocale)
                .readRow(QStringLiteral("SELECT 1 FROM ") + CardTable + QStringLiteral(" LIMIT 1"))
                .isEmpty();
}

void CardWork::storeDrawerTotal()
{
    m_drawer.open();
    m_drawer.edit();
    const double sum = total();
    // No cards leave the field null rather than zero.
    m_drawer.setValue(QStringLiteral("CartaEuro"), sum == 0.0 ? QVariant() : QVariant(sum));
    m_drawer.post();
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

} // namespace desk::settlement
