#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace desk::journaldesk {

// What the journal lists: one desk's registrations over a range of days, all of them or those a
// search finds.
struct JournalFilter
{
    enum class Search {
        All,
        Number,             // the registration number
        Policy,             // a policy of its column rows or premium bills
        PayerOrDescription, // text inside its description or a bill's payer
        Amount,             // its total, either sign (a reversal shows beside its original)
        Approval,           // the approval code of one of its card payments
    };

    int desk = 0;
    QDate from;
    QDate to;
    Search search = Search::All;
    QString searched; // the text typed: a number, a policy, a text, an amount, a code
};

// One registration as the journal shows it.
struct JournalLine
{
    int desk = 0;
    int number = 0;
    QDate date;
    QTime time;
    QString reason;
    QString description;
    QString agent;
    double total = 0.0;
    bool reversing = false; // Storno
    bool reversed = false;  // Stornato
};

// The next page of the journal, newest first: the registrations that come after `after` (the last
// line of the page before; none for the first page), at most `rows`. Each page is one indexed
// query that starts where the last one stopped, so a page costs the same however deep the books
// are. Throws StoreError when the books cannot be read; a searched text that cannot be what is
// searched (a number or an amount that is none) finds nothing.
QList<JournalLine> readJournalPage(const JournalFilter &filter,
                                   const std::optional<JournalLine> &after, int rows);

} // namespace desk::journaldesk
