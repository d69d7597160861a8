#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace desk::store {

class Database;
struct TableDef;

// On PostgreSQL books a registration is posted by one call of a function kept in the books: the
// number taken from the desk's counter (none for the carry-forward), the rows written, the seal
// chained to the desk's last one, in one statement and one round trip, so the counter row is held
// only while the server writes. Its arguments, all bound: the desk, whether a number is taken,
// the rows (jsonb: per table in lower case, an array of objects of stored values by lower-case
// field, the key left out), and the seal's lines past the key (jsonb: an array of [table, text]
// in the seal's order), and the version of the cash rules (CashRulesFunction) the registration's
// cash was judged by (NULL: it takes no cash). Returns the number and the date the registration
// took: the desk's working date read under the same lock as the number (the carry-forward locks
// the record to read it); and whether the cash rules are no longer those of the version given,
// in which case nothing is written and the number and date are NULL.
inline constexpr auto PostingFunction = "desk_post_registration";
// The version of the cash rules (RegoleContante, RamiContante) as the books hold them: a digest of
// every row of both, so that whoever changes them, however, changes it. A workstation keeps the
// rules it read with their version; the posting function compares the version in its own
// transaction, so a registration is never written under rules other than those it was judged by.
inline constexpr auto CashRulesFunction = "desk_cash_rules_version";

// The other writes the programs make on PostgreSQL books, each through a function of the books
// that runs with its owner's rights (SECURITY DEFINER, its search path fixed), so that the
// workstations' role needs no right to change a table of the books:
// - the reversal: as the posting, the rows with the returned bills and the mirrored ledger entries
//   (under "coge", their seal lines after the others'), and in place of "whether a number is
//   taken" the number of the registration reversed, which it marks Stornato on the desk's working
//   date; always takes a number. Returns the number and the date.
inline constexpr auto ReversalFunction = "desk_post_reversal";
// - a recorded closing: desk, number (the desk's next, or refused), the row's stored values past
//   the key (jsonb, as a posting's rows) and the row's seal line; seals it after the desk's last.
inline constexpr auto ClosingFunction = "desk_record_closing";
// - a recorded closing of a month or a year: as a day's, in the tables of those closings and
//   their own chain, refused when the desk has the period closed already; its link in the
//   registrations' chain is on the period's last day, its number past PeriodClosingLinks
//   (negated), so that it never meets a day's closing's.
inline constexpr auto PeriodClosingFunction = "desk_record_period_closing";
inline constexpr int PeriodClosingLinks = 1000000;
// The rule a recorded closing is sealed by (posting/RegistrationSeal, closedesk/ClosingSeal): 3
// covers the terminals' batch totals too, which the closings sealed by 2 did not have.
inline constexpr int ClosingSealVersion = 3;
// - one ledger entry of the accounting link (every field, jsonb) for a registration in the books,
//   and its seal line: the entry's own link at the end of the desk's chain.
inline constexpr auto LedgerFunction = "desk_post_ledger_entry";
// - the lock of the agency record until the transaction ends: a closing, a move of the working
//   date, or a reversal checking its original, reads the books under it.
inline constexpr auto LockFunction = "desk_lock_books";
// - the move of a desk's working date (desk, new date) for every desk sharing it: refused unless
//   the date comes after the working date and each of those desks has its day closed.
inline constexpr auto NextDayFunction = "desk_open_next_day";

// The functions the workstations' role may run, with their argument types.
const QStringList &workstationFunctions();
// Those it must never run: the signature of a seal, the number and date taken, the seal written.
const QStringList &ownerFunctions();

// The seals of PostgreSQL books are signed as they are written: Firma is an HMAC-SHA-256 of the
// seal as stored (VersioneFirma 1) with a key the server keeps in SignatureKeyTable, which only
// the books' owner reads. The version names the algorithm and its key, so a later one can come in
// while the seals signed before are still checked.
inline constexpr auto SignatureKeyTable = "ChiaveFirme";
inline constexpr int SignatureVersion = 1;
// The owner's function that signs a seal (text, version): the check compares with it.
inline constexpr auto SignatureFunction = "desk_signature";

// The tables the function writes, in the seal's order. The first three fields of each are the
// registration's key (Cassa, NumeroRegistrazione, DataRegistrazione).
const QStringList &postedTables();

// Installs or replaces the functions, the signature key (made once, on the server, never shown)
// and the signature columns on PostgreSQL books; SQLite books have none. Seals written without a
// signature (before it, or by the administrator's own commands) are signed.
void installPostingFunction(Database &db);
// Signs the seals of PostgreSQL books that have no signature; returns how many.
int signUnsignedSeals(Database &db);
// Run by the books' owner: the workstations' role (a plain, checked name) may read every table of
// the books but the signature key, and run the functions above; it may change no table itself.
void grantWorkstationRole(Database &db, const QString &role);

// The fields of a row from the first given on, as the functions take them: lower-case names,
// stored values, dates ISO, times to the millisecond.
QJsonObject storedRowJson(const TableDef &def, const QVariantList &storedRow, int first);
// Runs a function of the books with its arguments bound in order, prepared once per connection,
// and returns its values (one per OUT argument). Outside a transaction the call commits as it
// ends: an answer lost on the way is a StoreError of kind CommitUnknown. Throws StoreError naming
// the function.
QVariantList callBooksFunction(Database &db, const char *function, const QVariantList &arguments);

} // namespace desk::store
