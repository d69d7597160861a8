#include "RegistrationCheck.h"

#include "PostingRules.h"

#include "runtime/store/Formats.h"
#include "runtime/suite/Values.h"

#include <algorithm>

namespace desk::posting {

namespace {

QString amountText(double amount)
{
    return store::formatNumber(amount, QStringLiteral("#,##0.00"));
}

QString lireText(double lire)
{
    return store::formatNumber(lire, QStringLiteral("#,##0"));
}

void refuse(const QString &reason)
{
    throw RegistrationRefused(QStringLiteral("La registrazione non è stata scritta: %1.\n"
                                             "Controllare la registrazione e registrarla di nuovo.")
                                  .arg(reason));
}

// The cheques listed are those the drawer counts, in Euro and in Lire: a list left behind by an
// abandoned settlement would otherwise reach the books beside a settlement that ignores it.
void checkCheques(const Registration &registration)
{
    const Drawer &drawer = registration.settlement.drawer;
    double euro = 0.0;
    double lire = 0.0;
    for (const Cheque &cheque : registration.settlement.cheques) {
        euro += cheque.amountEuro;
        lire += cheque.amountLire;
    }
    if (suite::roundAmount(euro - drawer.chequesEuro) != 0.0 ||
        suite::roundAmount(lire - drawer.chequesLire) != 0.0)
        refuse(QStringLiteral("gli assegni della distinta (%1 Euro, %2 Lire) non corrispondono "
                              "agli assegni del regolato (%3 Euro, %4 Lire)")
                   .arg(amountText(euro), lireText(lire), amountText(drawer.chequesEuro),
                        lireText(drawer.chequesLire)));
}

} // namespace

void checkCardPayments(const Registration &registration)
{
    double euro = 0.0;
    for (const CardPayment &card : registration.settlement.cards) {
        euro += card.amountEuro;
        if (card.amountEuro == 0.0)
            refuse(QStringLiteral("un pagamento con carta non ha l'importo"));
        if (card.circuit.isEmpty() || card.terminal.isEmpty() || card.operation.isEmpty() ||
            card.approval.isEmpty())
            refuse(QStringLiteral("un pagamento con carta di %1 Euro non ha circuito, terminale, "
                                  "numero di operazione e codice di autorizzazione")
                       .arg(amountText(card.amountEuro)));
        if (!isLastDigits(card.lastDigits))
            refuse(QStringLiteral("un pagamento con carta di %1 Euro non ha le ultime quattro "
                                  "cifre della carta")
                       .arg(amountText(card.amountEuro)));
    }
    const double total = registration.settlement.cardsEuro;
    if (suite::roundAmount(euro - total) != 0.0)
        refuse(QStringLiteral("le carte dell'elenco (%1 Euro) non corrispondono alle carte del "
                              "regolato (%2 Euro)")
                   .arg(amountText(euro), amountText(total)));
}

bool isLastDigits(const QString &text)
{
    return text.size() == 4 &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

void checkAgreement(const Registration &registration)
{
    const bool anyBill = std::any_of(registration.policies.cbegin(), registration.policies.cend(),
                                     [](const PolicyPayment &p) { return !p.bills.isEmpty(); });
    if (registration.columnRows.isEmpty() && !anyBill)
        refuse(QStringLiteral("non muove nessuna colonna e non incassa nessun titolo"));

    const double balance = columnsBalance(registration);
    if (suite::roundAmount(registration.total - balance) != 0.0)
        refuse(QStringLiteral("il totale dell'operazione (%1) non corrisponde ai movimenti delle "
                              "colonne (%2)")
                   .arg(amountText(registration.total), amountText(balance)));

    checkCheques(registration);
    checkCardPayments(registration);

    const double squaring = squaringOf(registration);
    const double settled = registration.total - squaring;
    const auto choice = registration.squaring;
    if (choice == SquaringChoice::Torna)
        refuse(QStringLiteral("la quadratura non è stata confermata"));
    if (choice == SquaringChoice::Compensa && squaring == 0.0)
        refuse(QStringLiteral("non c'è nessuna differenza da compensare"));
    const bool mustSquare = !choice || choice == SquaringChoice::Resto;
    if (mustSquare && squaring != 0.0)
        refuse(QStringLiteral("il regolato (%1) non corrisponde al totale dell'operazione (%2)")
                   .arg(amountText(settled), amountText(registration.total)));
}

} // namespace desk::posting
