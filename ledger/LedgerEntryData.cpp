/*
 * Composes a ledger entry in a local work table and adds it to the books once it is complete.
 * startEntry appends the row, the reason and account methods fill it, and then either
 * postLedgerEntry writes it to the ledger or dropEntry discards it. For the reason search the
 * constructor builds a second local table in which each reason takes two rows, and the scroll
 * handlers make the cursor step over the second of them. Methods that take accounts from a reason
 * or from the account search report them through accountsChanged.
 */
#include "LedgerEntryData.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Schema.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace desk::ledger {

using store::FondoDat;
using store::FondoDatLocale;
using store::Table;

namespace {

// The reason's fields in the order of its layout; RicercaCausaliCoge has the first five at the
// same positions.
const QStringList ReasonColumns{QStringLiteral("Codice"),      QStringLiteral("Classe"),
                                QStringLiteral("Descrizione"), QStringLiteral("DaAv1"),
                                QStringLiteral("Conto1"),      QStringLiteral("DaAv2"),
                                QStringLiteral("Conto2")};
// Fields of RicercaCausaliCoge that the reason fills by position (all but DsConto).
constexpr int ReasonFieldsCopied = 5;
// Positions of the partita account in a search row, of the contropartita letter in a reason.
constexpr int SearchLetter = 3;
// Serves both as an index into ReasonColumns and as a field position in a search row, which works
// because the first five fields agree.
constexpr int SearchAccount = 4;
// This and the next constant index ReasonColumns, where 5 is DaAv2 and 6 is Conto2. Reordering
// that list means changing them too.
constexpr int ReasonContraLetter = 5;
constexpr int ReasonContraAccount = 6;

} // namespace

LedgerEntryData::LedgerEntryData(QObject *parent)
    : QObject(parent), entryWork(FondoDatLocale, QStringLiteral("CogeTmp.DB"), this),
      ledgerReasons(FondoDat, QStringLiteral("CausaliCoge.DB"), this),
      chartOfAccounts(FondoDat, QStringLiteral("PianoConti.db"), this),
      reasonSearchRows(FondoDatLocale, QStringLiteral("RicercaCausaliCoge.db"), this),
      ledgerTable(FondoDat, QStringLiteral("Coge.DB"), this),
      accountDescriptionQuery(FondoDat, QStringLiteral("SELECT Descrizione FROM PianoConti "
                                                       "WHERE Mastro = :Mastro AND Conto = :Conto"))
{
    reasonSearchRows.beforeScroll = [this](Table &t) { onReasonSearchBeforeScroll(t); };
    reasonSearchRows.afterScroll = [this](Table &t) { onReasonSearchAfterScroll(t); };

    // The local tables are emptied first, so rows left by an earlier run cannot mix with the new
    // ones; buildReasonSearch only appends.
    entryWork.emptyTable();
    entryWork.open();
    ledgerReasons.open();
    chartOfAccounts.open();
    reasonSearchRows.emptyTable();
    reasonSearchRows.open();
    buildReasonSearch();
    // The prefix of the agents' accounts is read once here and kept, since takeReason compares
    // every partita with it.
    Table agencyHeader(FondoDat, QStringLiteral("IntestazioneAgenzia.DB"));
    agencyHeader.open();
    m_agentsPrefix = agencyHeader.fieldByName(QStringLiteral("MastroContoAgenti")).asString();
    agencyHeader.close();
}

LedgerEntryData::~LedgerEntryData()
{
    entryWork.close();
    ledgerReasons.close();
    chartOfAccounts.close();
    reasonSearchRows.close();
}

// Writes two rows per reason: the first with its code, class, description and partita, the second
// with just the letter and account of the contropartita. Three reasons give six rows, the second
// reason standing on rows 3 and 4. The scroll handlers rely on this strict pairing.
void LedgerEntryData::buildReasonSearch()
{
    // The rows are rebuilt for every entry: one commit for all of them instead of one per row,
    // and no pair navigation while they are appended. The reasons are read once, front to back,
    // so a plain statement serves where the reason cursor would page through them.
    store::Transaction transaction(FondoDatLocale);
    const store::ReadSnapshot books(FondoDat); // one read of the books for every lookup
    const Table::Batch batch(reasonSearchRows);
    const QScopedValueRollback rebuilding(m_rebuilding, true);
    // An account code is two characters of mastro followed by up to six of conto, so 40001234 is
    // looked up as 40 and 001234. chooseSearchedAccount joins the same two parts.
    const auto describe = [this](const QString &account) {
        reasonSearchRows.setValue(QStringLiteral("DsConto"),
                                  accountDescription(false, account.left(2), account.mid(2, 6)));
    };
    store::Query reasons(FondoDat,
                         QStringLiteral("SELECT %1 FROM CausaliCoge ORDER BY Codice, RecId")
                             .arg(ReasonColumns.join(QLatin1String(", "))));
    reasons.open();
    for (bool row = reasons.onRow(); row; row = reasons.next()) {
        reasonSearchRows.append();
        for (int i = 0; i < ReasonFieldsCopied; ++i)
            reasonSearchRows.setValueAt(i, reasons.value(ReasonColumns[i]));
        describe(reasons.text(ReasonColumns[SearchAccount]));
        reasonSearchRows.post();

        // The reason's code, class and description are not set on this row, so the pair reads as
        // one entry with two account lines.
        reasonSearchRows.append();
        reasonSearchRows.setValueAt(SearchLetter, reasons.value(ReasonColumns[ReasonContraLetter]));
        reasonSearchRows.setValueAt(SearchAccount,
                                    reasons.value(ReasonColumns[ReasonContraAccount]));
        describe(reasons.text(ReasonColumns[ReasonContraAccount]));
        reasonSearchRows.post();
    }
    reasons.close();
    transaction.commit();
    // m_rebuilding is still true here and is restored only on leaving the function, so this move
    // to the first row does not set off the pair navigation.
    reasonSearchRows.first();
}

// An account that is not in the chart gets a fixed text, chosen by flag; the search rows pass
// false and show "Libero ..". An account that is found but has no description returns the empty
// text.
QString LedgerEntryData::accountDescription(bool flag, const QString &mastro, const QString &rest)
{
    accountDescriptionQuery.bind(QStringLiteral("Mastro"), mastro);
    accountDescriptionQuery.bind(QStringLiteral("Conto"), rest);
    accountDescriptionQuery.open();
    const bool found = accountDescriptionQuery.onRow();
    // Read before close(), while the query still stands on its row.
    const QString description = accountDescriptionQuery.text(QStringLiteral("Descrizione"));
    accountDescriptionQuery.close();
    if (found)
        return description;
    return flag ? QStringLiteral("CODICE INESISTENTE") : QStringLiteral("Libero ..");
}

// The appended row stays open for changes until postLedgerEntry posts it or dropEntry cancels it.
// The agent is kept aside for takeReason, and the document date starts out equal to the
// registration date.
void LedgerEntryData::startEntry(int desk, int number, const QDate &date, double entrata,
                                 double uscita, const QString &agent)
{
    m_agent = agent;
    entryWork.append();
    entryWork.setValue(QStringLiteral("Cassa"), desk);
    entryWork.setValue(QStringLiteral("NumeroRegistrazione"), number);
    entryWork.setValue(QStringLiteral("DataRegistrazione"), date);
    entryWork.setValue(QStringLiteral("ImportoEntrata"), entrata);
    entryWork.setValue(QStringLiteral("ImportoUscita"), uscita);
    entryWork.setValue(QStringLiteral("Flag"), 0);
    entryWork.setValue(QStringLiteral("DataDocumento"), date);
}

void LedgerEntryData::chooseSearchedReason()
{
    entryWork.setValue(QStringLiteral("Causale"), reasonSearchRows.value(QStringLiteral("Codice")));
}

// An unknown code returns false before anything is written, so the entry keeps its previous
// accounts. The code itself is not stored here: chooseSearchedReason writes Causale, the field
// hasReason looks at.
bool LedgerEntryData::takeReason(const QString &code)
{
    if (!ledgerReasons.findKey({code}))
        return false;
    const Table &reason = ledgerReasons;
    entryWork.setValue(QStringLiteral("DescrizioneCausale"),
                       reason.value(QStringLiteral("Descrizione")));
    entryWork.setValue(QStringLiteral("DaAvConto"), reason.value(QStringLiteral("DaAv1")));
    entryWork.setValue(QStringLiteral("DaAvContropartita"), reason.value(QStringLiteral("DaAv2")));
    const QString partita = reason.value(QStringLiteral("Conto1")).toString();
    // A partita starting with the agents' prefix stands for the account of the current agent. With
    // prefix 4001 and agent 0012, a reason holding 40010000 gives 40010012. The contropartita is
    // copied as the reason has it.
    entryWork.setValue(QStringLiteral("Conto"),
                       partita.left(4) == m_agentsPrefix ? m_agentsPrefix + m_agent : partita);
    entryWork.setValue(QStringLiteral("Contropartita"), reason.value(QStringLiteral("Conto2")));
    tellAccounts();
    return true;
}

void LedgerEntryData::setAccount(const QString &account)
{
    entryWork.setValue(QStringLiteral("Conto"), account);
}

void LedgerEntryData::setCounterAccount(const QString &account)
{
    entryWork.setValue(QStringLiteral("Contropartita"), account);
}

// Works on the row where the chart stands, so the caller must not move or filter the chart between
// the choice and this call.
void LedgerEntryData::chooseSearchedAccount(bool contropartita)
{
    const QString account = chartOfAccounts.fieldByName(QStringLiteral("Mastro")).asString() +
                            chartOfAccounts.fieldByName(QStringLiteral("Conto")).asString();
    if (contropartita)
        setCounterAccount(account);
    else
        setAccount(account);
    tellAccounts();
}

bool LedgerEntryData::hasReason()
{
    return !entryWork.fieldByName(QStringLiteral("Causale")).asString().isEmpty();
}

void LedgerEntryData::clearEntry()
{
    // The desk, the registration number and date and the two amounts are not in this list, so the
    // entry still belongs to the registration given to startEntry.
    for (const char *field : {"Conto", "NumeroDocumento", "DataDocumento", "Riferimento", "Causale",
                              "DescrizioneCausale", "DescrizioneAggiuntiva", "DaAvConto",
                              "DaAvContropartita", "Abbuono"})
        entryWork.fieldByName(QLatin1String(field)).clear();
}

void LedgerEntryData::dropEntry()
{
    entryWork.cancel();
}

// Sends both accounts even when one changed. setAccount and setCounterAccount do not call it, so a
// caller using them directly gets no signal.
void LedgerEntryData::tellAccounts()
{
    emit accountsChanged(entryWork.value(QStringLiteral("Conto")).toString(),
                         entryWork.value(QStringLiteral("Contropartita")).toString());
}

void LedgerEntryData::postLedgerEntry()
{
    // The work row is posted first, and both ways of writing below then copy its values.
    entryWork.post();
    // The registration is already committed: the entry is a unit of its own, and a failure
    // leaves the ledger as it was.
    store::Database &db = store::Database::of(FondoDat);
    if (db.functionExists(QLatin1String(store::LedgerFunction))) {
        // The workstations add a ledger entry only through the books' function, which writes its
        // link in the desk's chain as sealLedgerEntry does.
        const store::TableDef &def = *store::Schema::find(QStringLiteral("Coge"));
        // Values are matched by position: field i of the work table must be field i of Coge, here
        // as in the direct copy further down. A field added to one has to be added to the other at
        // the same place.
        QVariantList stored(def.fields.size());
        for (int i = 0; i < def.fields.size(); ++i)
            stored[i] = db.toStored(def.fields[i], entryWork.valueAt(i));
        store::callBooksFunction(
            db, store::LedgerFunction,
            {QString::fromUtf8(QJsonDocument(store::storedRowJson(def, stored, 0))
                                   .toJson(QJsonDocument::Compact)),
             posting::sealedLineAfterKey(def, stored)});
        // Returning here keeps the entry from being written a second time by the direct way below.
        return;
    }
    // The ledger row and its seal share one transaction, committed last, so that one is not kept
    // without the other.
    store::Transaction transaction(FondoDat);
    ledgerTable.open();
    // Closes the ledger table also when a step below throws.
    const auto closeLedger = qScopeGuard([this] { ledgerTable.close(); });
    ledgerTable.append();
    for (int i = 0; i < entryWork.fieldCount(); ++i)
        ledgerTable.setValueAt(i, entryWork.valueAt(i));
    ledgerTable.post();
    // The sealing is given only the key of the entry (desk, number, date), not its values, so it
    // comes after the row has been posted.
    posting::sealLedgerEntry({entryWork.value(QStringLiteral("Cassa")).toInt(),
                              entryWork.value(QStringLiteral("NumeroRegistrazione")).toInt(),
                              entryWork.value(QStringLiteral("DataRegistrazione")).toDate()});
    transaction.commit();
}

// Notes the row being left, from which the handler after the move works out the direction.
void LedgerEntryData::onReasonSearchBeforeScroll(Table &t)
{
    if (!m_rebuilding)
        m_recNoBeforeScroll = t.recNo();
}

void LedgerEntryData::onReasonSearchAfterScroll(Table &t)
{
    // Odd rows are the first of a pair and need no step. A row being appended or edited is left
    // alone, since moving would disturb it.
    if (m_rebuilding || t.state() != Table::State::Browse || t.recNo() % 2 != 0)
        return;
    // A nested step saves its own starting row, so at most one of the two steps is taken.
    if (t.recNo() > m_recNoBeforeScroll)
        t.next();
    // Going down from row 3 lands on 4, and as 4 is greater than 3 the cursor goes on to 5. Going
    // up from 5 lands on 4, and as 4 is less than 5 it goes on to 3. After the step down, the
    // nested move has saved 4 as the starting row, so this test compares 5 with 4 and does not
    // step back.
    if (t.recNo() < m_recNoBeforeScroll)
        t.prior();
}

} // namespace desk::ledger
