#include "LegacyImport.h"

#include "ParadoxReader.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QDateTime>
#include <QDir>
#include <QTextStream>

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace desk::admin {

using namespace desk::store;

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitIncomplete = 1;

const char *const ImportUsage =
    "uso: deskadmin import CARTELLA [--replace]\n"
    "  importa le tabelle Paradox (.db) dell'archivio precedente trovate in CARTELLA;\n"
    "  una tabella che contiene già righe resta com'è, salvo con --replace\n";

// The numeric fields of the layouts hold Euro and Lire amounts, rates and percentages. No desk
// ever handled a Lire amount of a thousand billion, and below it a double keeps every cent exact
// even in the sums of a whole archive; what lies beyond (and infinity) is damage, not money.
constexpr double AmountLimit = 1e12;

// Which kinds of legacy field can fill a field of the layouts without losing anything.
bool fits(int pxType, FieldType type)
{
    auto oneOf = [pxType](std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), pxType) != types.end();
    };
    switch (type) {
    case FieldType::Text:
        return oneOf({pxfAlpha, pxfShort, pxfLong, pxfAutoInc});
    case FieldType::Integer:
    case FieldType::AutoInc:
        return oneOf({pxfShort, pxfLong, pxfAutoInc, pxfNumber, pxfCurrency, pxfAlpha});
    case FieldType::Float:
        return oneOf({pxfNumber, pxfCurrency, pxfShort, pxfLong, pxfAutoInc});
    case FieldType::Date:
        return oneOf({pxfDate, pxfTimestamp});
    case FieldType::Time:
        return oneOf({pxfTime, pxfTimestamp});
    case FieldType::Logical:
        return pxType == pxfLogical;
    }
    return false;
}

QString layoutTypeName(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Text:
        return field.size > 0 ? QStringLiteral("testo di %1 caratteri").arg(field.size)
                              : QStringLiteral("testo");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("intero");
    case FieldType::Float:
        return QStringLiteral("numerico");
    case FieldType::Date:
        return QStringLiteral("data");
    case FieldType::Time:
        return QStringLiteral("ora");
    case FieldType::Logical:
        return QStringLiteral("logico");
    }
    return {};
}

// The legacy value in the form of the layout's field; a value that does not fit stops the table.
QVariant convert(const QVariant &raw, const FieldDef &field, const ParadoxReader &reader)
{
    if (raw.isNull())
        return raw;
    auto misfit = [&](const QString &why) {
        return ImportError(reader.place(field.name) + QStringLiteral(": ") + why);
    };
    switch (field.type) {
    case FieldType::Text: {
        const QString s =
            raw.typeId() == QMetaType::Int ? QString::number(raw.toInt()) : raw.toString();
        if (field.size > 0 && s.size() > field.size)
            throw misfit(QStringLiteral("testo di %1 caratteri (\"%2\"), il campo ne ammette %3")
                             .arg(s.size())
                             .arg(s)
                             .arg(field.size));
        return s;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (raw.typeId() == QMetaType::Int)
            return raw;
        if (raw.typeId() == QMetaType::QString) {
            bool ok = false;
            const int v = raw.toString().trimmed().toInt(&ok);
            if (!ok)
                throw misfit(QStringLiteral("\"%1\" non è un numero intero").arg(raw.toString()));
            return v;
        }
        const double d = raw.toDouble();
        if (d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            throw misfit(QStringLiteral("%1 non è un numero intero").arg(d, 0, 'g', 15));
        return int(d);
    }
    case FieldType::Float: {
        const double d = raw.toDouble();
        if (std::isnan(d))
            throw misfit(QStringLiteral("il valore non è un numero (NaN)"));
        if (std::abs(d) >= AmountLimit)
            throw misfit(QStringLiteral("%1 non è un importo: il campo ammette valori minori di "
                                        "mille miliardi in valore assoluto")
                             .arg(d, 0, 'g', 15));
        return d;
    }
    case FieldType::Date:
        return raw.typeId() == QMetaType::QDateTime ? QVariant(raw.toDateTime().date()) : raw;
    case FieldType::Time:
        return raw.typeId() == QMetaType::QDateTime ? QVariant(raw.toDateTime().time()) : raw;
    case FieldType::Logical:
        return raw.toBool();
    }
    return raw;
}

struct Mapping
{
    int column; // of the legacy file
    int field;  // of the layout
};

// The legacy columns that feed the layout's fields. A column whose kind cannot fill its field
// stops the table; columns the layout does not know and fields the file lacks are noted.
QList<Mapping> mapColumns(const ParadoxReader &reader, const TableDef &def, QStringList &notes)
{
    QList<Mapping> mappings;
    QList<bool> filled(def.fields.size(), false);
    const auto &columns = reader.columns();
    for (int c = 0; c < columns.size(); ++c) {
        const int f = def.indexOf(columns[c].name);
        if (f < 0) {
            notes
                << QStringLiteral("campo %1 non previsto, lasciato da parte").arg(columns[c].name);
            continue;
        }
        if (filled[f])
            throw ImportError(reader.place(columns[c].name, false) +
                              QStringLiteral(": il campo compare due volte"));
        if (!fits(columns[c].type, def.fields[f].type))
            throw ImportError(
                reader.place(columns[c].name, false) +
                QStringLiteral(": campo %1, non adatto al campo %2 della tabella")
                    .arg(ParadoxReader::typeName(columns[c].type), layoutTypeName(def.fields[f])));
        filled[f] = true;
        mappings.append({c, f});
    }
    for (int f = 0; f < def.fields.size(); ++f)
        if (!filled[f])
            notes << QStringLiteral("campo %1 assente nel file, lasciato vuoto")
                         .arg(def.fields[f].name);
    return mappings;
}

QString keyText(Table &table)
{
    QStringList parts;
    for (const QString &field : table.def().primaryKey) {
        const QVariant v = table.value(field);
        parts << field + QLatin1Char('=') +
                     (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                     : v.toString());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

LegacyImport::LegacyImport(const QString &folder, bool replace, QTextStream &progress,
                           int progressEvery)
    : m_folder(folder), m_replace(replace), m_progress(progress), m_progressEvery(progressEvery)
{
}

QList<TableImport> LegacyImport::run()
{
    const QDir dir(m_folder);
    if (!dir.exists())
        throw ImportError(QStringLiteral("La cartella %1 non esiste").arg(m_folder));
    QList<TableImport> results;
    QStringList seen;
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        if (QFileInfo(file).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
            continue;
        const TableDef *def = Schema::find(file);
        if (!def) {
            m_unknownFiles << file;
            continue;
        }
        if (seen.contains(def->name)) {
            // Two files for one table (Colonne.db and COLONNE.DB): neither is the sure one.
            for (TableImport &earlier : results)
                if (earlier.table == def->name)
                    earlier.notes << QStringLiteral("attenzione: nella cartella c'è anche %1, "
                                                    "non importato")
                                         .arg(file);
            continue;
        }
        seen << def->name;
        results << importTable(file, def->name);
    }
    checkCounters();
    return results;
}

TableImport LegacyImport::importTable(const QString &file, const QString &tableName)
{
    TableImport result;
    result.table = tableName;
    result.file = file;
    std::unique_ptr<ParadoxReader> reader;
    try {
        reader = std::make_unique<ParadoxReader>(QDir(m_folder).filePath(file));
        const TableDef &def = *Schema::find(tableName);
        const QList<Mapping> mappings = mapColumns(*reader, def, result.notes);
        if (reader->codePage() <= 0)
            result.notes << QStringLiteral("code page non indicata nel file: letto come CP1252");

        const QString alias = Schema::aliasOf(tableName);
        Database &db = Database::of(alias);
        if (!db.tableExists(tableName))
            Schema::createMissing(db, alias == QLatin1String(FondoDatLocale) ? AliasKind::Work
                                                                             : AliasKind::Shared);
        // The table goes after the transaction has ended: on PostgreSQL its prepared statements
        // cannot be freed inside a transaction an error has aborted.
        Table table(alias, tableName);
        Transaction transaction(db);
        table.open();
        const int existing = table.recordCount();
        if (existing > 0 && !m_replace) {
            result.outcome = TableImport::Outcome::Refused;
            result.message =
                QStringLiteral("la tabella contiene già %1 righe ed è rimasta com'era; "
                               "usare --replace per sostituirle")
                    .arg(existing);
            return result;
        }
        if (existing > 0)
            table.emptyTable();

        // Registration numbers per cash desk, for the check of the agency's counters.
        const int deskColumn = alias == QLatin1String(FondoDat) ? def.indexOf("Cassa") : -1;
        const int number = deskColumn >= 0 ? def.indexOf("NumeroRegistrazione") : -1;
        QMap<int, int> highest;
        while (reader->next()) {
            ++result.rowsRead;
            table.append();
            for (const Mapping &m : mappings)
                table.setValueAt(m.field,
                                 convert(reader->value(m.column), def.fields[m.field], *reader));
            try {
                table.post();
            } catch (const StoreError &e) {
                if (e.kind() != StoreError::Kind::KeyViolation)
                    throw ImportError(reader->place() + QStringLiteral(": ") + e.message());
                throw ImportError(reader->place() +
                                  QStringLiteral(": la chiave %1 è già presente in una riga "
                                                 "precedente o è incompleta")
                                      .arg(keyText(table)));
            }
            ++result.rowsWritten;
            if (number >= 0 && !table.valueAt(deskColumn).isNull()) {
                const int desk = table.valueAt(deskColumn).toInt();
                highest[desk] = std::max(highest.value(desk, 0), table.valueAt(number).toInt());
            }
            if (m_progressEvery > 0 && result.rowsRead % m_progressEvery == 0)
                m_progress << tableName
                           << QStringLiteral(": %1 righe su %2")
                                  .arg(result.rowsRead)
                                  .arg(reader->rowCount())
                           << Qt::endl;
        }
        // The index of the registrations' texts still holds the rows replaced.
        if (existing > 0 &&
            (tableName == QLatin1String("Movimenti") || tableName == QLatin1String("Titoli")))
            Schema::rebuildTextIndex(db);
        transaction.commit();
        for (auto it = highest.cbegin(); it != highest.cend(); ++it)
            m_highestNumber[it.key()] = std::max(m_highestNumber.value(it.key(), 0), it.value());
    } catch (const ImportError &e) {
        result.outcome = TableImport::Outcome::Stopped;
        result.message = e.message();
        result.rowsWritten = 0;
    } catch (const StoreError &e) {
        result.outcome = TableImport::Outcome::Stopped;
        result.message = (reader ? reader->place() : QStringLiteral("File %1").arg(file)) +
                         QStringLiteral(": ") + e.message();
        result.rowsWritten = 0;
    }
    return result;
}

void LegacyImport::checkCounters()
{
    if (m_highestNumber.isEmpty())
        return;
    Table agency(FondoDat, QStringLiteral("IntestazioneAgenzia"));
    agency.open();
    if (agency.isEmpty()) {
        m_counterWarnings << QStringLiteral("IntestazioneAgenzia è vuota: i contatori delle casse "
                                            "non sono stati controllati");
        return;
    }
    for (auto it = m_highestNumber.cbegin(); it != m_highestNumber.cend(); ++it) {
        const QString counter = QStringLiteral("NumRegCassa%1").arg(it.key());
        if (agency.def().indexOf(counter) < 0) {
            m_counterWarnings << QStringLiteral("la cassa %1 non ha un contatore in "
                                                "IntestazioneAgenzia (registrazione più alta "
                                                "importata: %2)")
                                     .arg(it.key())
                                     .arg(it.value());
            continue;
        }
        const int value = agency.value(counter).toInt();
        if (value < it.value())
            m_counterWarnings << QStringLiteral("il contatore %1 vale %2, ma la registrazione più "
                                                "alta importata per la cassa %3 è la %4: il "
                                                "contatore non è stato cambiato, correggerlo prima "
                                                "di registrare")
                                     .arg(counter)
                                     .arg(value)
                                     .arg(it.key())
                                     .arg(it.value());
    }
}

int runImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString folder;
    bool replace = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--replace") && !replace) {
            replace = true;
        } else if (folder.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            folder = arg;
        } else {
            err << ImportUsage;
            return ExitUsage;
        }
    }
    if (folder.isEmpty()) {
        err << ImportUsage;
        return ExitUsage;
    }
    LegacyImport import(folder, replace, err);
    QList<TableImport> results;
    try {
        results = import.run();
    } catch (const ImportError &e) {
        err << QStringLiteral("deskadmin: ") << e.message() << Qt::endl;
        return ExitIncomplete;
    }
    bool complete = !results.isEmpty();
    if (results.isEmpty())
        out << QStringLiteral("Nessuna tabella dell'archivio trovata in %1").arg(folder)
            << Qt::endl;
    for (const TableImport &r : results) {
        out << QStringLiteral("%1 (%2): lette %3 righe, scritte %4")
                   .arg(r.table, r.file)
                   .arg(r.rowsRead)
                   .arg(r.rowsWritten);
        if (r.outcome == TableImport::Outcome::Refused)
            out << QStringLiteral(" - ") << r.message;
        else if (r.outcome == TableImport::Outcome::Stopped)
            out << QStringLiteral(" - importazione interrotta, la tabella è rimasta com'era:\n  ")
                << r.message;
        out << Qt::endl;
        for (const QString &note : r.notes)
            out << QStringLiteral("  nota: ") << note << Qt::endl;
        complete = complete && r.outcome == TableImport::Outcome::Imported;
    }
    for (const QString &file : import.unknownFiles())
        out << QStringLiteral("%1: non è una tabella dell'archivio, lasciato da parte").arg(file)
            << Qt::endl;
    for (const QString &warning : import.counterWarnings())
        out << QStringLiteral("ATTENZIONE: ") << warning << Qt::endl;
    return complete ? 0 : ExitIncomplete;
}

} // namespace desk::admin
