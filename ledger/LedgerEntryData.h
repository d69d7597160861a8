#pragma once

#include "runtime/store/Query.h"
#include "runtime/store/Table.h"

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

    // Refills RicercaCausaliCoge: per reason a row with the partita, then one with the
    // contropartita, each with its account's description.
    void buildReasonSearch();
    // The description of account mastro + rest in the chart; a missing account reads
    // "CODICE INESISTENTE" with flag set, "Libero .." without.
    QString accountDescription(bool flag, const QString &mastro, const QString &rest);
    // Stores the CogeTmp row and copies it, field by position, into a new Coge row.
    void postLedgerEntry();

    // Mastro and conto of the agents' accounts (MastroContoAgenti), 4 characters.
    const QString &agentsAccountPrefix() const { return m_agentsPrefix; }

    // Record number of RicercaCausaliCoge before the scroll under way.
    int recNoBeforeScroll = 0;

    store::Table entryWork;
    store::Table ledgerReasons;
    store::Table chartOfAccounts;
    store::Table reasonSearchRows;
    store::Table agencyHeader;
    store::Table ledgerTable;

private:
    // Keep the search's cursor on the first row of a reason (odd record numbers).
    void onReasonSearchBeforeScroll(store::Table &t);
    void onReasonSearchAfterScroll(store::Table &t);

    // A description is read, not navigated to: the chart's cursor stays where its search left it.
    store::Query accountDescriptionQuery;
    QString m_agentsPrefix;
    bool m_rebuilding = false;
};

} // namespace desk::ledger
