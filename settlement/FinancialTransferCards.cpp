// The card line of the financial transfer window: a flag that opens the card list and the card
// total, on the top line right of the desk, where the window had room. F3 from the drawer's
// boxes reaches it; Tab passes it by, so the drawer's keys stay as the operators know them, and
// leaving it goes on to the cheques.

#include "CardListDialog.h"
#include "FinancialTransferDialog.h"
#include "SettlementHost.h"

#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"

#include <QLabel>

namespace desk::settlement {

using controls::DbEdit;
using controls::FocusEvents;
using controls::KeyFilter;

namespace {

const QString CardFlagHelp =
    QStringLiteral("Elenco carte: S = Crea (varia se esiste) - N = Salta (annulla se esiste)");
const QString CardTotalHelp = QStringLiteral("Importo pagato con carte in €uro");

} // namespace

void FinancialTransferDialog::buildCardLine()
{
    auto *cardsLabel = new QLabel(QStringLiteral("Carte (F3)"), this);
    cardsLabel->setGeometry(380, 12, 90, 18);
    cardListQuestionBox = listQuestionBox("cardListQuestionBox", 380, 30);
    FocusEvents::onEnter(cardListQuestionBox, [this] { onCardListQuestionEnter(); });
    FocusEvents::onExit(cardListQuestionBox, [this] { onCardListQuestionExit(); });

    // A tag of the Euro boxes' kind (a multiple of 3) that has no help text of the drawer's.
    cardsEuroBox = amountBox(QStringLiteral("CartaEuro"), 6, 480, 30);
    cardsEuroBox->setObjectName(QStringLiteral("cardsEuroBox"));
    FocusEvents::onEnter(cardsEuroBox, [this] { legend->setText(CardTotalHelp); });
    FocusEvents::onExit(cardsEuroBox, [this] { onDrawerBoxExit(); });
    KeyFilter::install(cardsEuroBox, [this](QKeyEvent &key) { return drawerBoxKeyDown(key); });

    cardListQuestionBox->setTabStop(false);
    cardsEuroBox->setTabStop(false);
    // After the cash, before the cheques, where Enter and Tab go on from.
    setTabOrder(cashLireBox, cardListQuestionBox);
    setTabOrder(cardListQuestionBox, cardsEuroBox);
    setTabOrder(cardsEuroBox, chequeListQuestionBox);
    setCardFlag();
}

void FinancialTransferDialog::enterCardLine()
{
    cardListQuestionBox->setFocus(Qt::OtherFocusReason);
}

void FinancialTransferDialog::setCardFlag()
{
    cardListQuestionBox->setText(m_host.tables().cardWork().any() ? QStringLiteral("S")
                                                                  : QStringLiteral("N"));
}

void FinancialTransferDialog::onCardListQuestionEnter()
{
    hadCards = cardListQuestionBox->text() == QLatin1String("S");
    m_host.tables().editDrawer();
    inBankGrid = false;
    legend->show();
    legend->setText(CardFlagHelp);
    funzioni->setText(drawerKeys);
}

void FinancialTransferDialog::onCardListQuestionExit()
{
    if (canClose)
        return;
    const QString flag = cardListQuestionBox->text();
    if (flag == QLatin1String("S")) {
        FocusEvents::afterFocusChange(this, [this] { openCardList(); });
        return;
    }
    if (flag != QLatin1String("N")) {
        cardListQuestionBox->clear();
        cardListQuestionBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (hadCards)
        m_host.tables().dropCards();
    refreshSquaring();
}

// Leaving the flag with "S" opens the list every time, showing the cards already entered.
void FinancialTransferDialog::openCardList()
{
    m_host.tables().storeDrawer();
    {
        CardListDialog list(m_host, *this);
        list.showCardList(deskDisplay->text().toInt());
    }
    setCardFlag();
    m_host.tables().editDrawer();
    refreshSquaring();
    cardsEuroBox->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::settlement
