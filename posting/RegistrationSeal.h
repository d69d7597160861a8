#pragma once

#include "runtime/store/PostingFunction.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <QByteArrayView>

#include <functional>
#include <map>
#include <optional>

namespace desk::store {
struct TableDef;
class RowStream;
} // namespace desk::store

namespace desk::posting {

// The seal of a registration: a SHA-256 over the text of its rows as the books hold them
// (Movimenti, Colonne, Titoli, Finanziario, Assegni, PagamentiCarta, Coge, each in its stored
// order; a registration without cards seals as before they were kept) and over the
// previous seal of the same desk, kept in SigilliRegistrazioni. The text is the same on SQLite
// and PostgreSQL.
//
// Its version (Versione) says by which rule the text was made, so that seals made before a rule
// changed keep being verified by their own:
// 1 (empty in the books): values as read back, an empty field and NULL both empty, no ledger.
// 2: each value as stored, taken only when its field can hold it (a text where a number belongs,
//    an integer outside the field's range, a date that is none are refused, never folded), NULL
//    written \N, the ledger entries (Coge) covered, and the text opened by the seal's own line
//    (version, place in the chain, "sealed later" mark) so that none of them changes unseen.
// 3: a recorded closing's rule (store::ClosingSealVersion): as 2, with the terminals' batch
//    totals of its row (Chiusure.Terminali), which 2 leaves out. Registrations stay at 2.
inline constexpr int SealVersion = 2;

struct SealedRegistration
{
    int desk = 0;
    int number = 0;
    QDate date;
};

enum class SealMoment { AtPosting, Later };

// Seals the registration as its rows stand now, chained to the desk's last seal. Called inside
// the transaction that writes the rows, so that the seal commits with them or not at all.
// Throws StoreError when a value of its rows is one its field cannot hold.
void sealRegistration(const SealedRegistration &registration, SealMoment moment);
// Seals a registration just written, over the text its writer made of the rows it wrote (each
// sealedLine() in the order written): what sealedText() would read back, without reading it.
void sealWrittenRegistration(const SealedRegistration &registration, const QByteArray &sealedText);
// The line of one written row of a sealed table, from the values as stored in the table's field
// order, as sealedText() reads it back.
QString sealedLine(const store::TableDef &table, const QVariantList &storedRow,
                   int version = SealVersion);
// The same line past the registration's key (the first three fields of every sealed table) and
// without its line break, for a writer that learns the number only from the books.
QString sealedLineAfterKey(const store::TableDef &table, const QVariantList &storedRow);

// A ledger entry is written after its registration was sealed, in a unit of its own: its row
// (the registration's last in Coge) gets a link of its own at the end of the desk's chain, in the
// same transaction. The check pairs the registration's later links with its last ledger rows.
void sealLedgerEntry(const SealedRegistration &registration);

// A recorded closing leaves a link of its own at the end of the desk's chain, its number negated
// as the link's NumeroRegistrazione (no registration has such a key): the registrations' chain
// then vouches that the closing was taken, so that a closing deleted with its own seal is found
// by the closings falling short of it, and hiding that means breaking this chain too, as deleting
// a registration does. Called inside the closing's transaction.
void sealClosingTaken(int desk, int closingNumber, const QDate &date);
// The text such a link seals after its header.
QByteArray closingTakenText(int closingNumber);
// A recorded closing of a month or year leaves its own link the same way, on the period's last
// day, its number past store::PeriodClosingLinks so that it never meets a day's closing's.
using store::PeriodClosingLinks;
void sealPeriodClosingTaken(int desk, int closingNumber, const QDate &date);
QByteArray periodClosingTakenText(int closingNumber);

// Seals, in number order per desk and marked as sealed later, every registration of the books
// that has no seal, in one transaction. Returns how many were sealed.
int sealUnsealedRegistrations();

// The text of a registration's rows its seal covers (current version), read from the books.
QByteArray sealedText(const SealedRegistration &registration);
// The line that opens the text of a seal of that version (from 2).
QByteArray sealHeader(int sequence, bool later, int version = SealVersion);
// The text of the rows of any table of the books chosen by a condition on bound values (in
// their stored form), in RecId order, by the rule of the version given. Throws StoreError when a
// value is one its field cannot hold (version 2).
QByteArray sealedRowsText(const QString &table, const QString &where, const QVariantList &values,
                          int version = SealVersion);
// The seal of a text chained to the previous seal, as 64 hexadecimal digits.
QString sealOf(const QString &previousSeal, const QByteArray &sealedText);

// The desk's chain as it stood after a registration: its last link.
struct ChainHead
{
    int number = 0;
    QDate date;
    int sequence = 0;
    QString seal;
    bool isEmpty() const { return seal.isEmpty(); }
    // "n. 00042, sigillo 3fa2c1d9e0b4": what the pages print and the check is given back.
    QString text() const;
};
// The hexadecimal digits of a seal a head shows.
inline constexpr int ShortSealDigits = 12;

// A fault of the seals: the registration (its place in the chain, when it has one) and what is
// wrong with it.
struct SealFault
{
    int desk = 0;
    int number = 0;
    QDate date;
    QString what;
    int sequence = 0; // Progressivo of the link concerned; 0: none
};

// What a verification of a desk's seals found.
struct SealCheck
{
    QList<SealFault> faults;
    int registrations = 0;        // headers read
    int highestNumber = 0;        // of the headers read
    int links = 0;                // seals read
    int highestClosing = 0;       // the highest recorded closing the chain's links vouch for
    int highestPeriodClosing = 0; // the same for the closings of months and years
    QList<int> sealedLater;       // the registrations whose seal was made later, by number
    ChainHead head;               // after the last registration read (in key order)
};

// Recomputes the seals of a desk (of one day only, when given), reading every table once in key
// order in one snapshot of the books, and reports every registration whose rows no longer match
// its seal, hold a value their field cannot hold, have no seal or whose sealed registration has
// gone, every reversal mark (Stornato) without exactly one reversal that set it and every
// reversal whose registration is not marked, and the links where the chain is broken (a seal
// row edited or deleted). progress is told the registrations gone through so far, now and then.
SealCheck verifySeals(int desk, std::optional<QDate> day = std::nullopt,
                      const std::function<void(int)> &progress = {});

// The walk over the books that verifySeals() makes, shared with the books' own checks: each
// sealed table (sealedTableNames(), in that order) and the seals read once, side by side in key
// order (desk, number, date), one registration at a time. What else a check needs of the rows
// it takes from the same walk through a visitor, so that the books are read once for all.
//
// The columns of a walked row: the table's sealed fields in its order (the key first: Cassa,
// NumeroRegistrazione, DataRegistrazione), then, for Movimenti, Stornato.
const QStringList &sealedTableNames();
QStringList walkedNames(const store::TableDef &table, const QString &prefix = QString());

// A registration's key as the walk tells it: a part the books hold as NULL is 0 (the date
// empty); the date as stored (ISO), read as a date only when asked.
struct WalkedKey
{
    int desk = 0;
    int number = 0;
    QByteArrayView date;
    QDate day() const;
};

class RegistrationRowsVisitor
{
public:
    virtual ~RegistrationRowsVisitor() = default;
    // More tables of the books to walk beside the sealed ones, each keyed as they are (the
    // registration's key first, an index on it, RecId): their rows come after the sealed
    // tables', numbered on from sealedTableNames().size() in this order.
    virtual QStringList walkedTables() const { return {}; }
    // A row of the table numbered table under the current key, the stream at it: its values
    // are read through the stream's typed accessors, valid only during the call.
    virtual void row(int table, const store::RowStream &row) = 0;
    // Every row under the key was given; header: whether Movimenti holds the registration.
    virtual void registrationEnd(const WalkedKey &key, bool header) = 0;
};

// The whole books in one walk: the seals of each desk given verified as verifySeals() verifies
// them, and every row of every desk handed to the visitor. progress is told a desk and the
// registrations of it gone through so far, now and then.
std::map<int, SealCheck> verifyBooksSeals(const QList<int> &desks, RegistrationRowsVisitor &visitor,
                                          const std::function<void(int, int)> &progress = {});

// The same walk over one desk's day, its seals verified as verifySeals() verifies them and every
// row of its sealed tables handed to the visitor: a day's figures and its seals from one read.
SealCheck verifyDaySeals(int desk, const QDate &day, RegistrationRowsVisitor &visitor);
// The rows of a desk's registrations handed to the visitor as the walk reads them, the seals
// left alone: of the days from one date to another, up to a registration when given.
void walkRegistrations(int desk, const QDate &from, const QDate &to, std::optional<int> upTo,
                       RegistrationRowsVisitor &visitor);

// The last link of the registration's seals; empty when it has none.
ChainHead headAfter(int desk, int number, const QDate &date);

} // namespace desk::posting
