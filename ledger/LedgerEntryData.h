#pragma once

#include "runtime/store/Query.h"
#include "runtime/store/Table.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace desk::ledger {

// The tables of the accounting link, for one ledger entry: the entry being composed (CogeTmp),
// the accounting reasons and their two-rows-per-reason search table, the chart of accounts and
// the ledger (Coge). It lives exactly while one entry is made, owned by whoever makes it; the
// accounting screen hands it to its searches, so that they share its cursors.
class LedgerEntryData : public QObject
{
    Q_OBJECT
public:
    // Empties CogeTmp, rebuilds the reason search and reads the agents' account prefix.
    explicit LedgerEntryData(QObject *parent = nullptr);
    ~LedgerEntryData() override;

    // What the boxes and grids bind to; their rows change only through the verbs below.
    store::Table &entry() { return entryWork; }               // CogeTmp
    store::Table &chart() { return chartOfAccounts; }         // PianoConti
    store::Table &reasonSearch() { return reasonSearchRows; } // RicercaCausaliCoge

    // Refills RicercaCausaliCoge: per reason a row with the partita, then one with the
    // contropartita, each with its account's description.
    void buildReasonSearch();
    // The description of account mastro + rest in the chart; a missing account reads
    // "CODICE INESISTENTE" with flag set, "Libero .." without.
    QString accountDescription(bool flag, const QString &mastro, const QString &rest);

    // The entry of one movement laid out: the registration's desk, number and date, its amounts,
    // the document dated as the registration. agent: whose account becomes the partita when the
    // reason's partita is the agents' account group; may be empty.
    void startEntry(int desk, int number, const QDate &date, double entrata, double uscita,
                    const QString &agent);
    // The reason under the search's cursor becomes the entry's Causale; the rest of the reason is
    // taken when the operator leaves the reason's box (takeReason).
    void chooseSearchedReason();
    // The reason of that code fills the entry: its description, both letters and both accounts,
    // the agents' group turned into the agent's own account. false, the entry as it was: no
    // such reason.
    bool takeReason(const QString &code);
    // The partita's and the contropartita's account as the operator typed them.
    void setAccount(const QString &account);
    void setCounterAccount(const QString &account);
    // The account under the chart's cursor (mastro followed by conto) becomes the partita, or
    // the contropartita.
    void chooseSearchedAccount(bool contropartita);
    // Whether the entry has a reason: none is posted without.
    bool hasReason();
    // F5: the reason, the partita, the letters, the document and the allowance emptied; the
    // registration, its amounts and the contropartita stay.
    void clearEntry();
    // ESC: the entry goes, nothing is written.
    void dropEntry();
    // Stores the CogeTmp row and copies it, field by position, into a new Coge row.
    void postLedgerEntry();

signals:
    // The entry's accounts set by a rule rather than typed in the code boxes: the screen shows
    // them.
    void accountsChanged(const QString &conto, const QString &contropartita);

private:
    // Keep the search's cursor on the first row of a reason (odd record numbers).
    void onReasonSearchBeforeScroll(store::Table &t);
    void onReasonSearchAfterScroll(store::Table &t);
    void tellAccounts();

    store::Table entryWork;
    store::Table ledgerReasons;
    store::Table chartOfAccounts;
    store::Table reasonSearchRows;
    store::Table ledgerTable;
    // A description is read, not navigated to: the chart's cursor stays where its search left it.
    store::Query accountDescriptionQuery;
    // Mastro and conto of the agents' accounts (MastroContoAgenti), 4 characters.
    QString m_agentsPrefix;
    QString m_agent;
    // Record number of RicercaCausaliCoge before the scroll under way.
    int m_recNoBeforeScroll = 0;
    bool m_rebuilding = false;
};

} // namespace desk::ledger
