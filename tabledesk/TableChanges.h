#pragma once

#include "TableCatalogue.h"

#include <QDateTime>

#include <optional>

namespace desk::tabledesk {

// Why a change was not made: the field to correct (empty: the row as a whole) and the
// operator's message. A refused change leaves the table as it was.
struct Refusal
{
    QString field;
    QString message;
};

// One entry of the books' record of the changes to the agency's tables (ModificheArchivi).
struct ChangeEntry
{
    QString table;
    QString operation; // "inserimento", "modifica", "cancellazione", "caricamento"
    QString key;
    QString before;
    QString after;
};

// An entry as the record of the changes holds it.
struct RecordedChange
{
    qint64 id = 0; // the order of writing
    QDateTime when;
    QString user;
    QString workstation;
    ChangeEntry entry;
};

// The entries written before the one of id `before` (none: from the latest), newest first, at
// most rows: one page of the record, however long it is.
QList<RecordedChange> readChanges(std::optional<qint64> before, int rows);

// Writes the entry with who made it (the system user and the workstation) and when, inside the
// caller's transaction on the books.
void recordChange(const ChangeEntry &entry);

// "Colonna=AGEN; Descrizione=AGENZIA": the fields of a record, or only those that differ from
// other when given, as the record of the changes keeps them.
QString valuesText(const CatalogueTable &table, const Record &record,
                   const Record *other = nullptr);

// The highest registration number posted on a cash desk; 0 when none.
int highestPostedNumber(int desk);

// Adds, changes and deletes the rows of one agency table, each change checked as the programs
// that read the table need it, written in one transaction together with its entry in the record
// of the changes. Widget-free: the tables program and deskadmin both go through it.
class TableChanges
{
public:
    explicit TableChanges(const CatalogueTable &table) : m_table(table) {}

    const CatalogueTable &table() const { return m_table; }

    // The row holding a code (the agency record: its one row), as stored now; none when missing.
    std::optional<Record> read(const Record &code) const;

    // Each returns the refusal, or none when the change was written.
    std::optional<Refusal> add(const Record &values);
    // before: the row as the operator read it; a row changed since by another workstation is
    // refused, to be read again.
    std::optional<Refusal> modify(const Record &before, const Record &after);
    std::optional<Refusal> remove(const Record &row);

    // Where the posted registrations use a code: "usato dalla registrazione n. 00012 del
    // 01/01/2027 (cassa 1)"; empty when nowhere.
    QString usage(const Record &code) const;

    // The checks of a whole row before it is written: each field's value, the fields that need
    // each other, a counter not below its desk's highest posted number.
    std::optional<Refusal> checkRow(const Record &values) const;

private:
    std::optional<Refusal> checkCounters(const Record &values) const;
    bool sameCode(const Record &a, const Record &b) const;

    const CatalogueTable &m_table;
};

} // namespace desk::tabledesk
