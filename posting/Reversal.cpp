/*
 * Builds the registration that cancels a posted one and refuses the cases that may not be
 * reversed; nothing here writes to the books. reversalOf() runs checkReversible() on the
 * registration as read, then copies its rows with entry and exit swapped or amounts negated.
 * checkUnchanged() goes back to the books, so it belongs to the later moment of posting. A
 * reversal and its original are linked by the description text alone: reversalDescription() writes
 * it, reversalNaming() searches for it and reversedNumber() parses it, so a change to the wording
 * must reach all three. Refusals leave as RegistrationRefused through refuse().
 */
#include "Reversal.h"

#include "RegistrationCheck.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Values.h"

#include <QRegularExpression>

namespace desk::posting {

namespace {

// Padded to five digits, 42 giving "00042". The same text goes into descriptions and into the LIKE
// patterns that look for them, so a different padding would no longer find reversals already
// posted.
QString numberText(int number)
{
    return store::formatNumber(number, QStringLiteral("00000"));
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The reason is set in the middle of a sentence that supplies its own full stop, so callers pass a
// clause without one. It does not return, which lets the checks below run on without an else.
[[noreturn]] void refuse(const QString &reason)
{
    throw RegistrationRefused(QStringLiteral("Lo storno non è stato registrato: %1.").arg(reason));
}

// The opposite amount; a zero stays a plain zero.
double opposite(double amount)
{
    // Negating 0.0 would give -0.0, which compares equal to zero but can be printed with a minus
    // sign.
    return amount == 0.0 ? 0.0 : -amount;
}

// What a reversal's description starts with: 29 characters with the date, within the field's 30.
QString descriptionPrefix(int number)
{
    return QStringLiteral("STORNO N.%1 ").arg(numberText(number));
}

// Reversals posted before the description carried the full date named the original this way.
QString earlierDescriptionPrefix(int number)
{
    return QStringLiteral("STORNO REG. N. %1 ").arg(numberText(number));
}

// The reversal of the same day whose description names the registration (0: none), whatever the
// registration's own mark says.
int reversalNaming(int desk, int number, const QDate &date)
{
    // Searching one day is enough because reversalOf() gives the reversal its original's date.
    // Both wordings are tried, and the space that ends each prefix closes the number: "STORNO
    // N.10000 %" does not match a description naming 100001.
    store::Query query(store::FondoDat,
                       QStringLiteral("SELECT NumeroRegistrazione FROM Movimenti WHERE Cassa = "
                                      ":Cassa AND DataRegistrazione = :Data AND Storno = :Si AND "
                                      "(DescrizioneOperazione LIKE :Descrizione OR "
                                      "DescrizioneOperazione LIKE :Prima)"));
    query.bind(QStringLiteral("Cassa"), desk);
    query.bind(QStringLiteral("Data"), date);
    query.bind(QStringLiteral("Si"), true);
    query.bind(QStringLiteral("Descrizione"), descriptionPrefix(number) + '%');
    query.bind(QStringLiteral("Prima"), earlierDescriptionPrefix(number) + '%');
    query.open();
    const int found = query.onRow() ? query.integer(QStringLiteral("NumeroRegistrazione")) : 0;
    query.close();
    return found;
}

} // namespace

QString reversalDescription(int number, const QDate &date)
{
    return descriptionPrefix(number) + QStringLiteral("DEL ") + dayText(date);
}

// The checks run in order and the first that fails gives the message. Desk comes before date, so
// the working date compared below is that of the registration's own desk.
void checkReversible(const BooksRegistration &original, int operatingDesk)
{
    const QString registration =
        QStringLiteral("la registrazione n. %1").arg(numberText(original.number));
    // Number 0 is the day's carry-forward and not an operation of its own.
    if (original.number == 0)
        refuse(QStringLiteral("il riporto del giorno (registrazione n. 00000) non si storna"));
    if (original.reversing)
        refuse(registration + QStringLiteral(" è a sua volta uno storno e non si storna"));
    if (original.reversed)
        refuse(registration + QStringLiteral(" è già stata stornata"));
    if (original.desk != operatingDesk)
        refuse(registration +
               QStringLiteral(" è della cassa %1: qui si stornano solo le registrazioni della "
                              "cassa %2")
                   .arg(original.desk)
                   .arg(operatingDesk));
    const QDate workingDate = suite::workingDate(operatingDesk);
    if (original.date != workingDate)
        refuse(registration +
               QStringLiteral(" è del %1, non della data di lavoro della cassa (%2): le "
                              "correzioni dei giorni passati spettano alla contabilità")
                   .arg(dayText(original.date), dayText(workingDate)));
}

Reversal reversalOf(const BooksRegistration &original, int operatingDesk)
{
    checkReversible(original, operatingDesk);
    Reversal reversal;
    reversal.original = original;
    Registration &r = reversal.registration;
    r.desk = original.desk;
    r.date = original.date;
    r.reason = original.reason;
    r.agent = original.agent;
    r.zone = original.zone;
    r.cogeReason = original.cogeReason;
    r.withholdingAmount = original.withholdingAmount;
    r.withholdingRate = original.withholdingRate;
    r.description = reversalDescription(original.number, original.date);
    r.total = opposite(original.total);
    // Taken by value, here and in the loops below, so that the rows kept in reversal.original stay
    // as they were read. Column rows change side and keep their sign: 100 in entry becomes 100 in
    // exit, not -100.
    for (ColumnRow row : original.columnRows) {
        std::swap(row.entry, row.exit);
        r.columnRows.append(row);
    }
    for (const MoneyRow &money : original.money) {
        // A terminal's card total follows from the card rows, written again below.
        if (money.reason == CardSettlementReason && money.abiCab != DrawerAbiCab)
            continue;
        // The registration has a single drawer, so several drawer rows add up in it: cash of 50
        // and 20 gives -70. Any other row that gets this far becomes a transfer of its own, with
        // its bank, account and dates kept.
        if (money.abiCab == DrawerAbiCab) {
            Drawer &drawer = r.settlement.drawer;
            drawer.cashLire += opposite(money.cashLire);
            drawer.cashEuro += opposite(money.cashEuro);
            drawer.chequesLire += opposite(money.chequesLire);
            drawer.chequesEuro += opposite(money.chequesEuro);
            continue;
        }
        r.settlement.transfers.append({money.abiCab, money.account, money.valueDate,
                                       money.statementDate, opposite(money.cashEuro)});
    }
    // Both currencies are negated; the rest of the cheque is carried over as it was.
    for (Cheque cheque : original.cheques) {
        cheque.amountLire = opposite(cheque.amountLire);
        cheque.amountEuro = opposite(cheque.amountEuro);
        r.settlement.cheques.append(cheque);
    }
    // Each card payment is refunded onto the same card; the refund's own slip (operation number
    // and approval code) is typed by the operator before the reversal posts.
    for (CardPayment card : original.cards) {
        // The total is built from the negated cards, so payments of 30.10 and 20.20 make cardsEuro
        // -50.30 without reading the terminal rows skipped above.
        card.amountEuro = opposite(card.amountEuro);
        card.operation.clear();
        card.approval.clear();
        r.settlement.cards.append(card);
        r.settlement.cardsEuro += card.amountEuro;
    }
    // Rounded once after the loop, to drop the binary remainder that adding doubles can leave.
    r.settlement.cardsEuro = suite::roundAmount(r.settlement.cardsEuro);
    // Only the premium and the late fee change sign; the bill's other fields are copied, so the
    // new row still identifies the same bill.
    for (BillRow bill : original.bills) {
        bill.bill.premium = opposite(bill.bill.premium);
        bill.bill.lateFee = opposite(bill.bill.lateFee);
        reversal.returnedBills.append(bill);
    }
    for (LedgerEntry entry : original.ledger) {
        // Kept aside because the next insert overwrites ImportoEntrata before its value has
        // reached ImportoUscita. The amounts change side without changing sign, as in the column
        // rows.
        const QVariant entered = entry.fields.value(QStringLiteral("ImportoEntrata"));
        entry.fields.insert(QStringLiteral("ImportoEntrata"),
                            entry.fields.value(QStringLiteral("ImportoUscita")));
        entry.fields.insert(QStringLiteral("ImportoUscita"), entered);
        reversal.ledgerEntries.append(entry);
    }
    return reversal;
}

// The whole registration is read again and compared with the copy the operator decided on; one
// that is no longer in the books counts as changed.
void checkUnchanged(const BooksRegistration &original)
{
    const std::optional<BooksRegistration> now =
        readBooksRegistration(original.desk, original.number, original.date);
    if (!now || *now != original)
        refuse(QStringLiteral("la registrazione n. %1 è stata cambiata da un'altra postazione "
                              "dopo che è stata letta; rileggerla e decidere di nuovo")
                   .arg(numberText(original.number)));
    // The mark on the original can be cleared by hand; the reversal in the books cannot be
    // overlooked, so a registration is never reversed twice.
    if (const int reversing = reversalNaming(original.desk, original.number, original.date))
        refuse(QStringLiteral("la registrazione n. %1 è già stata stornata dalla n. %2, anche se "
                              "non ne porta più il segno; non si storna una seconda volta")
                   .arg(numberText(original.number), numberText(reversing)));
}

// Trusts the mark on the original and searches only when it is set, whereas checkUnchanged()
// searches whatever the mark says.
int reversingNumber(const BooksRegistration &original)
{
    return original.reversed ? reversalNaming(original.desk, original.number, original.date) : 0;
}

int reversedNumber(const BooksRegistration &reversal)
{
    return reversal.reversing ? reversedNumber(reversal.description) : 0;
}

int reversedNumber(const QString &description)
{
    // Accepts both wordings: "STORNO N.00042 DEL 14/12/2024" and "STORNO REG. N. 00042 " each give
    // 42. The space after the digits is required, so a description cut off inside or right after
    // the number names none. toInt() also gives 0 for a number too large for an int.
    static const QRegularExpression named(QStringLiteral("^STORNO (?:REG\\. )?N\\. ?(\\d+) "));
    const QRegularExpressionMatch match = named.match(description);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace desk::posting
