#include "CsvTransfer.h"

#include "CsvFile.h"
#include "TableChanges.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace desk::tabledesk::CsvTransfer {

using namespace desk::store;

namespace {

const QString Books = QString::fromLatin1(FondoDat);

// A refusal of the load, naming the file and where in it.
struct LoadRefused
{
    QString message;
};

class FilePlace
{
public:
    explicit FilePlace(const QString &file) : m_name(QFileInfo(file).fileName()) {}

    LoadRefused at(int line, const QString &why) const
    {
        return {QStringLiteral("%1, riga %2: %3").arg(m_name).arg(line).arg(why)};
    }
    LoadRefused at(int line, const QString &field, const QString &why) const
    {
        return {QStringLiteral("%1, riga %2, campo %3: %4").arg(m_name).arg(line).arg(field, why)};
    }
    LoadRefused whole(const QString &why) const
    {
        return {QStringLiteral("%1: %2").arg(m_name, why)};
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

QString fieldNames(const CatalogueTable &table)
{
    QStringList names;
    for (const CatalogueField &f : table.fields)
        names << f.name;
    return names.join(QLatin1Char(';'));
}

// The catalogue's fields in the order of the header line; a name that is no field of the
// table, a field named twice, or a code or required field missing refuses the file.
QList<const CatalogueField *> readHeader(const CatalogueTable &table, const Csv::Line &header,
                                         const FilePlace &place)
{
    QList<const CatalogueField *> fields;
    for (const QString &name : header.fields) {
        const CatalogueField *f = table.field(name.trimmed());
        if (!f)
            throw place.at(header.number,
                           QStringLiteral("l'intestazione nomina \"%1\", che non è un campo di %2 "
                                          "(i campi sono %3)")
                               .arg(name, table.name, fieldNames(table)));
        if (fields.contains(f))
            throw place.at(
                header.number,
                QStringLiteral("l'intestazione nomina due volte il campo %1").arg(f->name));
        fields << f;
    }
    for (const CatalogueField &f : table.fields)
        if (f.required && !f.defaultValue.isValid() && !fields.contains(&f))
            throw place.at(header.number,
                           QStringLiteral("l'intestazione non nomina il campo %1, che è "
                                          "obbligatorio")
                               .arg(f.name));
    return fields;
}

struct FileRow
{
    int line;
    Record record;
};

QList<FileRow> readRows(const CatalogueTable &table, const QString &file, const FilePlace &place)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw place.whole(QStringLiteral("il file non si può leggere (%1)").arg(in.errorString()));
    const Csv::Parsed parsed = Csv::parse(in.readAll());
    if (!parsed.problem.isEmpty())
        throw parsed.problemLine > 0 ? place.at(parsed.problemLine, parsed.problem)
                                     : place.whole(parsed.problem);
    if (parsed.lines.isEmpty())
        throw place.whole(QStringLiteral("il file è vuoto: manca anche l'intestazione"));
    const QList<const CatalogueField *> fields = readHeader(table, parsed.lines.first(), place);
    TableChanges changes(table);
    QList<FileRow> rows;
    rows.reserve(parsed.lines.size() - 1);
    QHash<QString, int> codes; // code -> line where it first came
    for (qsizetype l = 1; l < parsed.lines.size(); ++l) {
        const Csv::Line &line = parsed.lines[l];
        if (line.fields.size() != fields.size())
            throw place.at(line.number, QStringLiteral("%1 campi, l'intestazione ne ha %2")
                                            .arg(line.fields.size())
                                            .arg(fields.size()));
        Record record = table.newRecord();
        for (qsizetype c = 0; c < fields.size(); ++c) {
            QString problem;
            const QVariant value = Catalogue::valueOf(*fields[c], line.fields[c], &problem);
            if (!problem.isEmpty())
                throw place.at(line.number, fields[c]->name, problem);
            record.insert(fields[c]->name, value);
        }
        if (const std::optional<Refusal> refused = changes.checkRow(record))
            throw refused->field.isEmpty()
                ? place.at(line.number, refused->message)
                : place.at(line.number, refused->field, refused->message);
        if (table.singleRecord && !rows.isEmpty())
            throw place.at(line.number, QStringLiteral("%1 ha una riga sola").arg(table.name));
        if (!table.singleRecord) {
            const QString code = table.codeText(record);
            if (codes.contains(code))
                throw place.at(line.number, table.code.value(0),
                               QStringLiteral("il codice %1 è già alla riga %2")
                                   .arg(code)
                                   .arg(codes.value(code)));
            codes.insert(code, line.number);
        }
        rows.append({line.number, record});
    }
    return rows;
}

// A replaced table may not lose a code that posted registrations use.
void checkReplacedCodes(const CatalogueTable &table, Table &existing, const QList<FileRow> &rows,
                        const FilePlace &place)
{
    if (table.usedBy.isEmpty() || table.singleRecord)
        return;
    QSet<QString> kept;
    for (const FileRow &row : rows)
        kept.insert(table.codeText(row.record));
    const TableChanges changes(table);
    for (existing.first(); !existing.eof(); existing.next()) {
        Record code;
        for (const QString &field : table.code)
            code.insert(field, existing.value(field));
        if (kept.contains(table.codeText(code)))
            continue;
        const QString used = changes.usage(code);
        if (!used.isEmpty())
            throw place.whole(QStringLiteral("il codice %1 manca nel file, ma non si può togliere "
                                             "da %2: è %3")
                                  .arg(table.codeText(code), table.name, used));
    }
}

} // namespace

int exportTable(const CatalogueTable &table, const QString &file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("Impossibile scrivere %1: %2").arg(file, out.errorString()),
                         StoreError::Kind::IoError);
    QStringList names;
    for (const CatalogueField &f : table.fields)
        names << f.name;
    out.write(Csv::byteOrderMark());
    out.write(Csv::line(names));
    Table rows(Books, table.name);
    rows.open();
    int written = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList fields;
        for (const CatalogueField &f : table.fields)
            fields << Catalogue::textOf(f, rows.value(f.name));
        out.write(Csv::line(fields));
        ++written;
    }
    if (!out.commit())
        throw StoreError(QStringLiteral("Impossibile scrivere %1: %2").arg(file, out.errorString()),
                         StoreError::Kind::IoError);
    return written;
}

CsvLoad loadTable(const CatalogueTable &table, const QString &file, bool replace)
{
    CsvLoad result;
    const FilePlace place(file);
    try {
        const QList<FileRow> rows = readRows(table, file, place);
        result.rowsRead = int(rows.size());
        // The tables go after the transaction: on PostgreSQL the statements of a transaction
        // that failed cannot be freed inside it.
        Table existing(Books, table.name);
        Table written(Books, table.name);
        Transaction transaction(Books);
        existing.open();
        const int before = existing.recordCount();
        if (before > 0 && !replace)
            throw LoadRefused{QStringLiteral("%1 contiene già %2 righe ed è rimasta com'era; "
                                             "usare --replace per sostituirle")
                                  .arg(table.name)
                                  .arg(before)};
        if (before > 0) {
            checkReplacedCodes(table, existing, rows, place);
            existing.emptyTable();
        }
        written.openForAppend();
        for (const FileRow &row : rows) {
            written.append();
            for (auto it = row.record.cbegin(); it != row.record.cend(); ++it)
                written.setValue(it.key(), it.value());
            try {
                written.post();
            } catch (const StoreError &e) {
                throw place.at(row.line, e.kind() == StoreError::Kind::KeyViolation
                                             ? QStringLiteral("la chiave %1 è già presente")
                                                   .arg(table.codeText(row.record))
                                             : e.message());
            }
        }
        recordChange({table.name, QStringLiteral("caricamento"), place.name(),
                      before > 0 ? QStringLiteral("%1 righe sostituite").arg(before) : QString(),
                      QStringLiteral("%1 righe dal file %2").arg(rows.size()).arg(place.name())});
        transaction.commit();
        result.loaded = true;
        result.rowsWritten = int(rows.size());
        result.rowsReplaced = before;
    } catch (const LoadRefused &refused) {
        result.message = refused.message;
    } catch (const StoreError &e) {
        result.message = place.whole(e.message()).message;
    }
    return result;
}

} // namespace desk::tabledesk::CsvTransfer
