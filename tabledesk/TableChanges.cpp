/*
 * Reads and changes the rows of one agency table, and keeps the record of those changes in the
 * same books. add, modify and remove follow one path: open a transaction, check the values, look
 * at the row as stored now, write it, append an entry through recordChange, then commit. A refusal
 * returns before the commit, so row and entry are written together or not at all. The catalogue's
 * table drives everything: its fields decide what is read, compared, written and logged, and its
 * code decides how a row is found. Values are compared by their text, the form the operator sees.
 */
#include "TableChanges.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QDateTime>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace desk::tabledesk {

using namespace desk::store;

namespace {

// Each table, query and transaction below opens on this one name; the entry of a change shares its
// row's transaction only because both use it.
const QString Books = QString::fromLatin1(FondoDat);

// The first variable that is set and not empty wins, in the order listed.
QString systemUser()
{
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
#ifdef Q_OS_UNIX
    // A session without the login's variables (a service, a cron job) still has its user.
    if (const passwd *account = getpwuid(getuid()))
        return QString::fromLocal8Bit(account->pw_name);
#endif
    // Reached when no variable names the user and, on Unix, the user id has no account entry
    // either.
    return QStringLiteral("?");
}

// The code fields' values as the books' columns hold them, one after the other.
QString matchValue(const CatalogueTable &table, const CodeUse::Match &match, const Record &code)
{
    // No separator goes between the fields: "0306" and "01600" give "030601600". Each name in
    // codeFields must be a field of the table, since field() gives nullptr for an unknown one.
    QString value;
    for (const QString &field : match.codeFields)
        value += Catalogue::textOf(*table.field(field), code.value(field));
    return value;
}

// A query hands back the column as the database holds it; the field definition tells fromStored to
// read it as a date.
QDate storedDate(const QVariant &value)
{
    return Database::of(Books)
        .fromStored(FieldDef{QStringLiteral("DataRegistrazione"), FieldType::Date, 0}, value)
        .toDate();
}

// One equality for each code field, so a code of two fields needs both to match. A single-record
// table is opened without this filter.
Filter codeFilter(const CatalogueTable &table, const Record &code)
{
    Filter filter;
    for (const QString &field : table.code)
        filter << fieldEquals(field, code.value(field));
    return filter;
}

// Takes only the fields the catalogue names; any other column of the stored table stays out of the
// comparisons and of the record of the changes.
Record recordOf(const CatalogueTable &table, Table &row)
{
    Record record;
    for (const CatalogueField &f : table.fields)
        record.insert(f.name, row.value(f.name));
    return record;
}

// A field missing from values is not touched, so a row being edited keeps what it holds there.
void writeFields(const CatalogueTable &table, Table &row, const Record &values)
{
    for (const CatalogueField &f : table.fields)
        if (values.contains(f.name))
            row.setValue(f.name, values.value(f.name));
}

// Compares the texts rather than the variants, so a value typed in a form and the same value read
// from the database match even when their types differ.
bool sameValues(const CatalogueTable &table, const Record &a, const Record &b)
{
    for (const CatalogueField &f : table.fields)
        if (Catalogue::textOf(f, a.value(f.name)) != Catalogue::textOf(f, b.value(f.name)))
            return false;
    return true;
}

// The single record is logged under a fixed word instead of a code.
QString keyOf(const CatalogueTable &table, const Record &record)
{
    return table.singleRecord ? QStringLiteral("intestazione") : table.codeText(record);
}

// The refusal points at the first code field, the one to correct. value(0) gives an empty name,
// meaning the whole row, if a table has no code.
Refusal duplicate(const CatalogueTable &table, const Record &values)
{
    return {table.code.value(0), QStringLiteral("Il codice %1 è già presente in %2.")
                                     .arg(table.codeText(values), table.title)};
}

} // namespace

// Opens no transaction of its own: the caller must hold one and commit it after this call, or the
// entry could outlive a change that was not made.
void recordChange(const ChangeEntry &entry)
{
    Table changes(Books, QStringLiteral("ModificheArchivi"));
    changes.openForAppend();
    changes.append();
    // Read once, so that date and time belong to the same instant; two readings around midnight
    // could pair one day's date with the next day's time.
    const QDateTime now = QDateTime::currentDateTime();
    changes.setValue(QStringLiteral("DataOperazione"), now.date());
    changes.setValue(QStringLiteral("OraOperazione"), now.time());
    // User and workstation are cut to 64 characters and the key to 120; the old and new values go
    // in whole.
    changes.setValue(QStringLiteral("Utente"), systemUser().left(64));
    changes.setValue(QStringLiteral("Postazione"), QSysInfo::machineHostName().left(64));
    changes.setValue(QStringLiteral("Tabella"), entry.table);
    changes.setValue(QStringLiteral("Operazione"), entry.operation);
    changes.setValue(QStringLiteral("Chiave"), entry.key.left(120));
    changes.setValue(QStringLiteral("ValoriPrecedenti"), entry.before);
    changes.setValue(QStringLiteral("ValoriNuovi"), entry.after);
    changes.post();
}

QList<RecordedChange> readChanges(std::optional<qint64> before, int rows)
{
    // Pages by id and not by offset: if a page ends at RecId 151, the next call passes 151 and
    // starts from 150. Entries written in the meantime have no effect on the older pages.
    Query page(Books, QStringLiteral("SELECT RecId, DataOperazione, OraOperazione, Utente, "
                                     "Postazione, Tabella, Operazione, Chiave, ValoriPrecedenti, "
                                     "ValoriNuovi FROM ModificheArchivi%1 ORDER BY RecId DESC "
                                     "LIMIT :Righe")
                          .arg(before ? QStringLiteral(" WHERE RecId < :Prima") : QString()));
    // The placeholder is in the text only when before is given, so it is bound under the same
    // condition.
    if (before)
        page.bind(QStringLiteral("Prima"), *before);
    page.bind(QStringLiteral("Righe"), rows);
    const Database &books = Database::of(Books);
    QList<RecordedChange> changes;
    for (page.open(); page.onRow(); page.next()) {
        RecordedChange change;
        change.id = page.value(QStringLiteral("RecId")).toLongLong();
        // Date and time are stored in two columns and joined here into one moment.
        change.when = QDateTime(
            books
                .fromStored(FieldDef{QStringLiteral("DataOperazione"), FieldType::Date, 0},
                            page.value(QStringLiteral("DataOperazione")))
                .toDate(),
            books
                .fromStored(FieldDef{QStringLiteral("OraOperazione"), FieldType::Time, 0},
                            page.value(QStringLiteral("OraOperazione")))
                .toTime());
        change.user = page.text(QStringLiteral("Utente"));
        change.workstation = page.text(QStringLiteral("Postazione"));
        // The order must follow the members of ChangeEntry: table, operation, key, before, after.
        // All five are strings, so a swap would still compile.
        change.entry = {
            page.text(QStringLiteral("Tabella")), page.text(QStringLiteral("Operazione")),
            page.text(QStringLiteral("Chiave")), page.text(QStringLiteral("ValoriPrecedenti")),
            page.text(QStringLiteral("ValoriNuovi"))};
        changes << change;
    }
    page.close();
    return changes;
}

// With other given, a field whose text is the same in both records is left out. modify calls this
// twice with the records swapped, so its old and new texts list the same fields.
QString valuesText(const CatalogueTable &table, const Record &record, const Record *other)
{
    QStringList parts;
    for (const CatalogueField &f : table.fields) {
        const QString text = Catalogue::textOf(f, record.value(f.name));
        if (other && text == Catalogue::textOf(f, other->value(f.name)))
            continue;
        parts << f.name + QLatin1Char('=') + text;
    }
    return parts.join(QStringLiteral("; "));
}

int highestPostedNumber(int desk)
{
    // MAX without grouping returns one row even when the desk has no registrations, so the value
    // is read without testing for a row.
    Query highest(Books, QStringLiteral("SELECT MAX(NumeroRegistrazione) AS Numero FROM "
                                        "Movimenti WHERE Cassa = :Cassa"));
    highest.bind(QStringLiteral("Cassa"), desk);
    highest.open();
    const int number = highest.integer(QStringLiteral("Numero"));
    highest.close();
    return number;
}

std::optional<Record> TableChanges::read(const Record &code) const
{
    // The single record is opened without a filter and its code argument is ignored, which is why
    // add can pass an empty one.
    Table row(Books, m_table.name);
    if (!m_table.singleRecord)
        row.setFilter(codeFilter(m_table, code));
    row.open();
    if (row.isEmpty())
        return std::nullopt;
    return recordOf(m_table, row);
}

QString TableChanges::usage(const Record &code) const
{
    // Stops at the first table with a match, so the registration named is the earliest in that
    // table, not necessarily the earliest of all.
    for (const CodeUse &use : m_table.usedBy) {
        // Column names go into the text and values are bound: two matches give "A = :Codice0 AND B
        // = :Codice1", numbered as in the binding loop below.
        QStringList conditions;
        for (int i = 0; i < use.matches.size(); ++i)
            conditions << QStringLiteral("%1 = :Codice%2").arg(use.matches[i].column).arg(i);
        Query posted(Books, QStringLiteral("SELECT Cassa, NumeroRegistrazione, DataRegistrazione "
                                           "FROM %1 WHERE %2 ORDER BY DataRegistrazione, Cassa, "
                                           "NumeroRegistrazione LIMIT 1")
                                .arg(use.table, conditions.join(QLatin1String(" AND "))));
        for (int i = 0; i < use.matches.size(); ++i)
            posted.bind(QStringLiteral("Codice%1").arg(i),
                        matchValue(m_table, use.matches[i], code));
        posted.open();
        if (posted.onRow()) {
            const QString where =
                QStringLiteral("usato dalla registrazione n. %1 del %2 (cassa %3)")
                    .arg(formatNumber(posted.integer(QStringLiteral("NumeroRegistrazione")),
                                      QStringLiteral("00000")),
                         storedDate(posted.value(QStringLiteral("DataRegistrazione")))
                             .toString(QStringLiteral("dd/MM/yyyy")))
                    .arg(posted.integer(QStringLiteral("Cassa")));
            posted.close();
            return where;
        }
        posted.close();
    }
    // An empty text tells modify and remove that no registration holds the code.
    return {};
}

std::optional<Refusal> TableChanges::checkCounters(const Record &values) const
{
    for (const CatalogueField &f : m_table.fields) {
        if (f.counterDesk == 0)
            continue;
        // The highest number itself is accepted: with 120 posted, 120 passes and 119 is refused. A
        // missing value counts as 0, so it is refused once the desk has posted anything.
        const int highest = highestPostedNumber(f.counterDesk);
        if (values.value(f.name).toInt() < highest)
            return Refusal{f.name,
                           QStringLiteral("Il contatore della cassa %1 non può scendere sotto %2, "
                                          "il numero più alto già registrato dalla cassa.")
                               .arg(f.counterDesk)
                               .arg(highest)};
    }
    return std::nullopt;
}

// Goes from single fields to fields that depend on each other, then to the counters, which need a
// query each. The first problem ends the check, so the operator gets one message at a time.
std::optional<Refusal> TableChanges::checkRow(const Record &values) const
{
    for (const CatalogueField &f : m_table.fields) {
        // The operator could not correct a read-only field, so its value must not block the change
        // of the others.
        if (f.readOnly)
            continue;
        QString problem;
        // The value is turned into text and read back so that it meets the same rules as typed
        // text; only the problem matters and the value returned is dropped.
        Catalogue::valueOf(f, Catalogue::textOf(f, values.value(f.name)), &problem);
        if (!problem.isEmpty())
            return Refusal{f.name, problem.left(1).toUpper() + problem.mid(1) + QLatin1Char('.')};
    }
    const QList<FieldProblem> problems = Catalogue::checkRecord(m_table, values);
    if (!problems.isEmpty())
        return Refusal{problems.first().field, problems.first().message.left(1).toUpper() +
                                                   problems.first().message.mid(1) +
                                                   QLatin1Char('.')};
    return checkCounters(values);
}

// Tells modify whether the code itself changes, in which case the uses of the old code and the
// presence of the new one must be checked.
bool TableChanges::sameCode(const Record &a, const Record &b) const
{
    for (const QString &field : m_table.code) {
        const CatalogueField &f = *m_table.field(field);
        if (Catalogue::textOf(f, a.value(field)) != Catalogue::textOf(f, b.value(field)))
            return false;
    }
    return true;
}

std::optional<Refusal> TableChanges::add(const Record &given)
{
    // Starts from the defaults and lays the given values over them, so a caller may pass only some
    // of the fields.
    Record values = m_table.newRecord();
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        values.insert(it.key(), it.value());
    // The tables go after the transaction: on PostgreSQL the statements of a transaction that
    // failed cannot be freed inside it.
    Table row(Books, m_table.name);
    Transaction transaction(Books);
    if (std::optional<Refusal> refused = checkRow(values))
        return refused;
    // Inside the transaction, just before the write: the single record may exist only once, any
    // other row only once for its code.
    if (m_table.singleRecord ? read({}).has_value() : read(values).has_value())
        return m_table.singleRecord
                   ? Refusal{QString(), QStringLiteral("L'intestazione dell'agenzia c'è già: "
                                                       "modificarla.")}
                   : duplicate(m_table, values);
    row.openForAppend();
    row.append();
    writeFields(m_table, row, values);
    row.post();
    // The old values are empty because the row did not exist; the entry comes before the commit
    // that makes both lasting.
    recordChange({m_table.name, QStringLiteral("inserimento"), keyOf(m_table, values), QString(),
                  valuesText(m_table, values)});
    transaction.commit();
    return std::nullopt;
}

std::optional<Refusal> TableChanges::modify(const Record &before, const Record &given)
{
    // Starts from the row as it was read and takes from given only the catalogue's fields that may
    // be changed; a read-only or missing one keeps its old value.
    Record after = before;
    for (const CatalogueField &f : m_table.fields)
        if (given.contains(f.name) && !f.readOnly)
            after.insert(f.name, given.value(f.name));
    Table row(Books, m_table.name);
    Transaction transaction(Books);
    if (std::optional<Refusal> refused = checkRow(after))
        return refused;
    if (!m_table.singleRecord)
        row.setFilter(codeFilter(m_table, before));
    // Finds the row by its old code and compares every catalogue field with what the operator
    // read. If the description was read as "AGENZIA" and is now "AGENZIA 1", the change is refused
    // instead of overwriting the other one.
    row.open();
    if (row.isEmpty() || !sameValues(m_table, recordOf(m_table, row), before))
        return Refusal{QString(), QStringLiteral("La riga %1 è stata cambiata o cancellata da "
                                                 "un'altra postazione dopo essere stata letta: "
                                                 "rileggerla e ripetere la modifica.")
                                      .arg(keyOf(m_table, before))};
    // A new code is refused if a registration uses the old one, as it would no longer match any
    // row, or if another row already has the new one.
    if (!m_table.singleRecord && !sameCode(before, after)) {
        const QString used = usage(before);
        if (!used.isEmpty())
            return Refusal{m_table.code.value(0),
                           QStringLiteral("Il codice %1 non si può cambiare: è %2.")
                               .arg(m_table.codeText(before), used)};
        if (read(after))
            return duplicate(m_table, after);
    }
    row.edit();
    writeFields(m_table, row, after);
    row.post();
    // The entry is keyed by the old code; when the code changes, the new one appears among the new
    // values.
    recordChange({m_table.name, QStringLiteral("modifica"), keyOf(m_table, before),
                  valuesText(m_table, before, &after), valuesText(m_table, after, &before)});
    transaction.commit();
    return std::nullopt;
}

std::optional<Refusal> TableChanges::remove(const Record &given)
{
    if (m_table.singleRecord)
        return Refusal{QString(), QStringLiteral("L'intestazione dell'agenzia non si cancella: "
                                                 "modificarla.")};
    Table row(Books, m_table.name);
    Transaction transaction(Books);
    row.setFilter(codeFilter(m_table, given));
    row.open();
    if (row.isEmpty())
        return Refusal{QString(), QStringLiteral("La riga %1 non c'è più: un'altra postazione "
                                                 "l'ha cancellata.")
                                      .arg(m_table.codeText(given))};
    // Only the code of given serves to find the row. The check of its uses, the key and the logged
    // values come from the row as stored, so the entry holds what was really deleted.
    const Record stored = recordOf(m_table, row);
    const QString used = usage(stored);
    if (!used.isEmpty())
        return Refusal{m_table.code.value(0), QStringLiteral("Il codice %1 non si può cancellare: "
                                                             "è %2.")
                                                  .arg(m_table.codeText(stored), used)};
    row.remove();
    recordChange({m_table.name, QStringLiteral("cancellazione"), keyOf(m_table, stored),
                  valuesText(m_table, stored), QString()});
    transaction.commit();
    return std::nullopt;
}

} // namespace desk::tabledesk
