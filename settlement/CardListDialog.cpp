/*
 * Takes the card payments of a registration as rows of the card work table, one slip to a row, in
 * boxes laid out on the grid's row panel. showCardList() opens the card work with this dialog's
 * own terminal and then waits until the list closes. When a row is stored, CardWork asks that
 * terminal, which reads the same row back as its answer. Leaving the circuit or the terminal box
 * checks the code typed, and lookups and messages wait until the focus change is over. keepSlips()
 * and dropSlips() leave the ending to CardWork.
 */
#include "CardListDialog.h"

#include "SettlementHost.h"

#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/MessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace desk::settlement {

using controls::DbEdit;
using controls::FocusEvents;
using controls::isKey;

namespace {

// The card's last four digits and nothing more: a longer number is refused whole, typed,
// pasted or dropped, never cut to its first four.
class LastDigitsBox : public DbEdit
{
public:
    using DbEdit::DbEdit;
    // An empty text and a part such as "12" pass, so the digits can be typed one by one and
    // deleted; "12a" and "12345" do not. Whether the digits will do for a slip is tested later,
    // when CardWork::takeCard() stores the row.
    bool acceptsText(const QString &text) const override
    {
        return text.size() <= 4 &&
               std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    }
};

// The circuits the agency accepts, to pick one with the arrows and Enter; ESC picks none.
class CircuitLookup : public QDialog
{
public:
    CircuitLookup(const QList<QPair<QString, QString>> &circuits, QWidget *parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Circuiti"));
        list = new QListWidget(this);
        list->setObjectName(QStringLiteral("circuitList"));
        for (const auto &circuit : circuits) {
            auto *item =
                new QListWidgetItem(circuit.first + QStringLiteral(" - ") + circuit.second, list);
            // The code is kept apart from the text shown, so picked() returns the bare circuit
            // code and not "code - description".
            item->setData(Qt::UserRole, circuit.first);
        }
        list->setCurrentRow(0);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(list);
        connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
        resize(320, 220);
    }
    QString picked() const
    {
        // Without circuits there is no current item, and the answer is an empty string.
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
    }

private:
    QListWidget *list;
};

} // namespace

CardListDialog::CardListDialog(SettlementHost &host, FinancialTransferDialog &transfer)
    : SlipListDialog(transfer, host.tables().cardWork().cards(), QStringLiteral("Elenco Carte"),
                     260, QStringLiteral("carte.html")),
      m_host(host), m_work(host.tables().cardWork()),
      m_terminal(
          [this](double amount) -> std::optional<posting::CardPayment> {
              // The slip as typed: the operator took the payment on the terminal already.
              const auto text = [&](const char *field) {
                  return m_work.cards().value(QString::fromLatin1(field)).toString().trimmed();
              };
              // Runs when a card is taken, not when the dialog is built, so it reads the row as it
              // stands then. The amount is the one passed in; the other five values come from the
              // row, trimmed.
              return posting::CardPayment{text("Circuito"),         text("Terminale"),
                                          text("NumeroOperazione"), text("CodiceAutorizzazione"),
                                          text("UltimeCifre"),      amount};
          },
          [] { return std::optional<double>(); })
{
    buildGrid();
    addHelpLines(QStringLiteral("<F2> Fine elenco carte    <F4> Circuiti    <ESC> Abbandona"), 200,
                 QString(), 228);
}

CardListDialog::~CardListDialog()
{
    // The card work holds a pointer to m_terminal and a function that captures this dialog. Both
    // must be dropped before the dialog goes, however the list ended.
    m_work.closeCardList();
}

void CardListDialog::buildGrid()
{
    const int top = 26;
    // Each caption stands 8 pixels to the right of its box's position in the row panel: the amount
    // box at 18 has its caption at 26, the last digits box at 664 has it at 672. Move the two
    // together.
    addCaptions(top - 20,
                {QStringLiteral("Importo in Euro"), QStringLiteral("Circuito"),
                 QStringLiteral("Terminale"), QStringLiteral("N. Operaz."),
                 QStringLiteral("Cod. Autoriz."), QStringLiteral("Ult. cifre")},
                {26, 142, 374, 470, 566, 672}, {110, 110, 90, 90, 100, 80});

    addGrid("cardGrid", top, 26, 6);
    QWidget *row = slipGrid->rowPanel();

    label(QStringLiteral("€"), row, {4, 2, 12, 22});
    // The boxes are created in the order Tab visits them, so a new one belongs at its place in the
    // row, not at the end.
    amountBox = box(new DbEdit(row), "amountBox", QStringLiteral("Importo"), {18, 2, 110, 22});
    amountBox->setAlignment(Qt::AlignRight);
    circuitBox = box(new DbEdit(row), "circuitBox", QStringLiteral("Circuito"), {134, 2, 110, 22});
    terminalBox =
        box(new DbEdit(row), "terminalBox", QStringLiteral("Terminale"), {366, 2, 90, 22});
    operationBox =
        box(new DbEdit(row), "operationBox", QStringLiteral("NumeroOperazione"), {462, 2, 90, 22});
    approvalBox = box(new DbEdit(row), "approvalBox", QStringLiteral("CodiceAutorizzazione"),
                      {558, 2, 100, 22});
    lastDigitsBox = box(new LastDigitsBox(row), "lastDigitsBox", QStringLiteral("UltimeCifre"),
                        {664, 2, 60, 22});
    // The box's own rule refuses a longer number whole: the field's width would cut it instead.
    lastDigitsBox->setMaxLength(32767);
    bindGrid(amountBox);

    help(amountBox, QStringLiteral("Importo pagato con la carta in €uro"));
    help(circuitBox, QStringLiteral("Circuito della carta (F4 = Elenco circuiti)"));
    FocusEvents::onExit(circuitBox, [this] { onCircuitExit(); });
    help(terminalBox, QStringLiteral("Terminale POS che ha emesso lo scontrino"));
    FocusEvents::onExit(terminalBox, [this] { onTerminalExit(); });
    help(operationBox, QStringLiteral("Numero dell'operazione sullo scontrino"));
    help(approvalBox, QStringLiteral("Codice di autorizzazione sullo scontrino"));
    help(lastDigitsBox, QStringLiteral("Ultime quattro cifre della carta (mai di più)"));
}

void CardListDialog::showCardList(int desk)
{
    // Must come before exec(), which does not return until the list has closed. The function given
    // is called again after each card stored, so it works out the remainder afresh instead of
    // holding a fixed figure.
    m_work.openCardList(desk, m_terminal, [this] { return m_host.computeSquaring(); });
    exec(); // the amount box is the first in tab order
}

void CardListDialog::editSlip()
{
    m_work.editCard();
}

// A circuit typed in full is taken; any other opens the lookup.
void CardListDialog::onCircuitExit()
{
    // With the list closing or no row in edit there is nothing to check, and a lookup would hold
    // up the closing.
    if (canClose || !m_work.cards().isEditing())
        return;
    if (m_work.circuitName(m_work.cards().value(QStringLiteral("Circuito")).toString()).isEmpty())
        FocusEvents::afterFocusChange(this, [this] { showCircuitLookup(); });
}

void CardListDialog::showCircuitLookup()
{
    // Tested again because this is also reached from F4, and because the list may have closed
    // between leaving the box and the deferred call.
    if (canClose || !m_work.cards().isEditing())
        return;
    CircuitLookup lookup(m_work.circuits(), this);
    if (lookup.exec() == QDialog::Accepted) {
        // Stored before the focus moves: if the circuit box has the focus, leaving it runs
        // onCircuitExit(), which would find the old code and open the lookup a second time.
        m_work.takeCircuit(lookup.picked());
        terminalBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing was picked, so the operator goes back to the circuit box; leaving it with an unknown
    // code asks again.
    circuitBox->setFocus(Qt::OtherFocusReason);
}

void CardListDialog::onTerminalExit()
{
    if (canClose || !m_work.cards().isEditing())
        return;
    const QString terminal = m_work.cards().value(QStringLiteral("Terminale")).toString();
    if (m_work.hasTerminal(terminal))
        return;
    // Replaces the code in the row at once, while the message comes later. That is why the message
    // works on its own copy of what was typed.
    m_work.proposeDeskTerminal();
    FocusEvents::afterFocusChange(this, [this, terminal] {
        frame::showMessage(QStringLiteral("Il terminale %1 non è tra i terminali POS dell'agenzia.")
                               .arg(terminal));
        terminalBox->setFocus(Qt::OtherFocusReason);
    });
}

bool CardListDialog::listKeyDown(const QKeyEvent &key)
{
    if (!isKey(key, Qt::Key_F4))
        return false;
    if (QApplication::focusWidget() == circuitBox)
        showCircuitLookup();
    // F4 counts as handled in the other boxes too, where it does nothing.
    return true;
}

// F2: the row being typed is kept when it is a whole slip; one typed in part is dropped.
void CardListDialog::keepSlips()
{
    m_work.keepCards();
}

void CardListDialog::dropSlips()
{
    m_work.abandonCards();
}

} // namespace desk::settlement
