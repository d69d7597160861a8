#pragma once

#include "journaldesk/JournalQuery.h"

#include <QList>

namespace desk::test {

// The numbers of a desk's registrations, on any day, whose description or payer holds the text,
// as the journal's search by text finds them (newest first). Link journaldesk_lib.
inline QList<int> foundByText(int desk, const QString &text)
{
    journaldesk::JournalFilter filter;
    filter.desk = desk;
    filter.from = QDate(1990, 1, 1);
    filter.to = QDate(2099, 12, 31);
    filter.search = journaldesk::JournalFilter::Search::PayerOrDescription;
    filter.searched = text;
    QList<int> numbers;
    for (const journaldesk::JournalLine &line : journaldesk::readJournalPage(filter, {}, 1000))
        numbers << line.number;
    return numbers;
}

} // namespace desk::test
