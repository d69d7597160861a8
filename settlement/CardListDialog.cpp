#include "CardListDialog.h"

#include "CardWork.h"
#include "SettlementHost.h"

#include "posting/RegistrationCheck.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/platform/HelpOpener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace desk::settlement {

using controls::DbEdit;
using controls::FocusEvents;
using controls::IsKey;
using store::Table;

namespace {

QLabel *label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

// The card's last four digits and nothing more: a longer number is refused whole, typed,
// pasted or dropped, never cut to its first four.
class LastDigitsBox : public DbEdit
{
public:
    using DbEdit::DbEdit;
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
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
    }

private:
    QListWidget *list;
};

} // namespace

CardListDialog::CardListDialog(SettlementHost &host, CardWork &work, QWidget &transfer, int top)
    : GuardedDialog(&transfer), m_host(host), m_work(work),
      m_terminal(
          [this](double amount) -> std::optional<posting::CardPayment> {
              // The slip as typed: the operator took the payment on the terminal already.
              Table &cards = m_work.cards();
              const auto text = [&](const char *field) {
                  return cards.value(QString::fromLatin1(field)).toString().trimmed();
              };
              return posting::CardPayment{text("Circuito"),         text("Terminale"),
                                          text("NumeroOperazione"), text("CodiceAutorizzazione"),
                                          text("UltimeCifre"),      amount};
          },
          [] { return std::optional<double>(); })
{
    setWindowTitle(QStringLiteral("Elenco Carte"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(transfer.width(), 260);
    move(0, top);
    platform::addHelpKey(this, QStringLiteral("carte.html"));

    buildGrid();

    auto *keys = label(QStringLiteral("<F2> Fine elenco carte    <F4> Circuiti    <ESC> Abbandona"),
                       this, {8, 200, 500, 22});
    keys->setObjectName(QStringLiteral("keysLabel"));
    keys->setTextFormat(Qt::PlainText);
    Legenda = label(QString(), this, {8, 228, width() - 16, 22});
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

CardListDialog::~CardListDialog()
{
    m_work.cards().beforePost = nullptr;
    m_work.cards().afterPost = nullptr;
}

void CardListDialog::buildGrid()
{
    const int top = 26;
    label(QStringLiteral("Importo in Euro"), this, {26, top - 20, 110, 16});
    label(QStringLiteral("Circuito"), this, {142, top - 20, 110, 16});
    label(QStringLiteral("Terminale"), this, {374, top - 20, 90, 16});
    label(QStringLiteral("N. Operaz."), this, {470, top - 20, 90, 16});
    label(QStringLiteral("Cod. Autoriz."), this, {566, top - 20, 100, 16});
    label(QStringLiteral("Ult. cifre"), this, {672, top - 20, 80, 16});

    cardGrid = new controls::RecordGrid(this);
    cardGrid->setObjectName(QStringLiteral("cardGrid"));
    cardGrid->setRowHeight(26);
    cardGrid->setVisibleRows(6);
    cardGrid->setGeometry(8, top, width() - 16, cardGrid->sizeHint().height());
    QWidget *row = cardGrid->rowPanel();

    label(QStringLiteral("€"), row, {4, 2, 12, 22});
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
    cardGrid->setTable(&m_work.cards());

    FocusEvents::onEnter(cardGrid, [this] {
        m_work.cards().edit();
        amountBox->setFocus(Qt::OtherFocusReason);
    });
    help(amountBox, QStringLiteral("Importo pagato con la carta in €uro"));
    help(circuitBox, QStringLiteral("Circuito della carta (F4 = Elenco circuiti)"));
    FocusEvents::onExit(circuitBox, [this] { onCircuitExit(); });
    help(terminalBox, QStringLiteral("Terminale POS che ha emesso lo scontrino"));
    FocusEvents::onExit(terminalBox, [this] { onTerminalExit(); });
    help(operationBox, QStringLiteral("Numero dell'operazione sullo scontrino"));
    help(approvalBox, QStringLiteral("Codice di autorizzazione sullo scontrino"));
    help(lastDigitsBox, QStringLiteral("Ultime quattro cifre della carta (mai di più)"));

    m_work.cards().beforePost = [this](Table &t) { return takeCard(t); };
    m_work.cards().afterPost = [this](Table &t) { afterCardStored(t); };
    cardGrid->onKeyDown = [this](QKeyEvent *key) { return cardGridKeyDown(*key); };
}

DbEdit *CardListDialog::box(DbEdit *edit, const char *name, const QString &field,
                            const QRect &place)
{
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setUpperCase(true);
    edit->bind(&m_work.cards(), field);
    return edit;
}

void CardListDialog::help(QWidget *box, const QString &text)
{
    FocusEvents::onEnter(box, [this, text] { Legenda->setText(text); });
}

void CardListDialog::showCardList()
{
    Table &cards = m_work.cards();
    cards.open();
    cards.append();
    exec(); // the amount box is the first in tab order
}

// A circuit typed in full is taken; any other opens the lookup.
void CardListDialog::onCircuitExit()
{
    Table &cards = m_work.cards();
    if (CanClose || !cards.isEditing())
        return;
    if (m_work.circuitName(cards.value(QStringLiteral("Circuito")).toString()).isEmpty())
        FocusEvents::afterFocusChange(this, [this] { showCircuitLookup(); });
}

void CardListDialog::showCircuitLookup()
{
    Table &cards = m_work.cards();
    if (CanClose || !cards.isEditing())
        return;
    CircuitLookup lookup(m_work.circuits(), this);
    if (lookup.exec() == QDialog::Accepted) {
        cards.setValue(QStringLiteral("Circuito"), lookup.picked());
        terminalBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    circuitBox->setFocus(Qt::OtherFocusReason);
}

void CardListDialog::onTerminalExit()
{
    Table &cards = m_work.cards();
    if (CanClose || !cards.isEditing())
        return;
    const QString terminal = cards.value(QStringLiteral("Terminale")).toString();
    if (m_work.hasTerminal(terminal))
        return;
    cards.setValue(QStringLiteral("Terminale"), m_work.deskTerminal());
    FocusEvents::afterFocusChange(this, [this, terminal] {
        suite::ShowMessage(QStringLiteral("Il terminale %1 non è tra i terminali POS dell'agenzia.")
                               .arg(terminal));
        terminalBox->setFocus(Qt::OtherFocusReason);
    });
}

bool CardListDialog::cardGridKeyDown(const QKeyEvent &key)
{
    if (IsKey(key, Qt::Key_F2)) {
        endList();
        return true;
    }
    if (IsKey(key, Qt::Key_F4)) {
        if (QApplication::focusWidget() == circuitBox)
            showCircuitLookup();
        return true;
    }
    if (IsKey(key, Qt::Key_Escape)) {
        abandonList();
        return true;
    }
    return false;
}

// A row is stored only as a whole slip with an amount, taken through the terminal, whose answer
// is what is stored; any other stays in edit.
bool CardListDialog::takeCard(Table &cards)
{
    const double amount = cards.fieldByName(QStringLiteral("Importo")).asFloat();
    const auto filled = [&](const char *field) {
        return !cards.value(QString::fromLatin1(field)).toString().trimmed().isEmpty();
    };
    if (amount == 0.0 || !filled("NumeroOperazione") || !filled("CodiceAutorizzazione") ||
        !posting::IsLastDigits(cards.value(QStringLiteral("UltimeCifre")).toString()) ||
        m_work.circuitName(cards.value(QStringLiteral("Circuito")).toString()).isEmpty() ||
        !m_work.hasTerminal(cards.value(QStringLiteral("Terminale")).toString()))
        return false;
    const TerminalAnswer answer = TakeCardPayment(m_terminal, amount);
    if (answer.state != TerminalAnswer::State::Taken)
        return false;
    cards.setValue(QStringLiteral("Importo"), answer.slip.amountEuro);
    return true;
}

// The drawer follows each card stored, and the list ends in a row ready for typing.
void CardListDialog::afterCardStored(Table &cards)
{
    m_work.updateDrawerTotal(m_host.Tables().drawer);
    cards.append();
}

// F2: the row being typed is kept when it is a whole slip; one typed in part is dropped.
void CardListDialog::endList()
{
    CanClose = true;
    Table &cards = m_work.cards();
    for (DbEdit *edit : cardGrid->rowPanel()->findChildren<DbEdit *>())
        edit->commit();
    cards.afterPost = nullptr;
    cards.edit();
    if (!cards.post())
        cards.cancel();
    cards.close();
    m_work.updateDrawerTotal(m_host.Tables().drawer);
    close();
}

// ESC: every card of the registration goes, also those of an earlier opening.
void CardListDialog::abandonList()
{
    CanClose = true;
    m_abandoned = true;
    m_work.cards().beforePost = nullptr;
    m_work.cards().afterPost = nullptr;
    m_work.empty();
    m_work.updateDrawerTotal(m_host.Tables().drawer);
    close();
}

} // namespace desk::settlement
