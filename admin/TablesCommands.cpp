/*
 * Carries out the export, load and changes commands and builds the one-line summary of recorded
 * changes. A table name typed by the user is looked up in the catalogue before any file or query
 * is touched, and an unknown one ends in a shared message that lists the valid names. Export and
 * load pass the catalogue entry to CsvTransfer and turn its result into text and an exit status.
 * The listing and the summary read ModificheArchivi in the books directly and convert its date and
 * time columns through the database layer.
 */
#include "TablesCommands.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"
#include "tabledesk/CsvTransfer.h"
#include "tabledesk/TableCatalogue.h"

#include <QDate>
#include <QTextStream>
#include <QTime>

namespace desk::admin {

using namespace desk::store;
using tabledesk::Catalogue::find;

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailed = 1;

const QString Books = QString::fromLatin1(FondoDat);

QString tableNames()
{
    QStringList names;
    for (const tabledesk::CatalogueTable &table : tabledesk::Catalogue::tables())
        names << table.name;
    return names.join(QStringLiteral(", "));
}

// Returns the usage status so that a caller can report the bad name and leave in one statement.
int unknownTable(const QString &name, QTextStream &err)
{
    // Both texts go into a single arg() call, which fills the markers in one pass, so a %2 typed
    // as the table name is printed as it is.
    err << QStringLiteral("deskadmin: %1 non è una tabella dell'agenzia; le tabelle sono %2")
               .arg(name, tableNames())
        << Qt::endl;
    return ExitUsage;
}

// The query hands over the stored form, and a field definition made on the spot tells the database
// which type to read it as. A value that gives no date becomes an invalid QDate, which prints as
// empty text.
QDate storedDate(const QVariant &value)
{
    return Database::of(Books)
        .fromStored(FieldDef{QStringLiteral("DataOperazione"), FieldType::Date, 0}, value)
        .toDate();
}

QString storedTime(const QVariant &value)
{
    return Database::of(Books)
        .fromStored(FieldDef{QStringLiteral("OraOperazione"), FieldType::Time, 0}, value)
        .toTime()
        .toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

int runExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The command word is already gone: exactly the table and the file remain.
    if (args.size() != 2) {
        err << "uso: deskadmin export TABELLA FILE.csv\n";
        return ExitUsage;
    }
    const tabledesk::CatalogueTable *table = find(args[0]);
    if (!table)
        return unknownTable(args[0], err);
    const int rows = tabledesk::CsvTransfer::exportTable(*table, args[1]);
    // The file name is filled in last, so a percent marker inside it is not taken for a place
    // still to fill.
    out << QStringLiteral("%1: %2 righe scritte in %3").arg(table->name).arg(rows).arg(args[1])
        << Qt::endl;
    return 0;
}

int runLoad(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList given = args;
    // The option may stand anywhere and is taken out before counting: "--replace Abi abi.csv"
    // leaves the two words needed.
    const bool replace = given.removeAll(QStringLiteral("--replace")) > 0;
    // The dash test catches a mistyped option: "Abi --replce" has two words and would otherwise
    // pass with the option as its file name.
    if (given.size() != 2 || given[0].startsWith(QLatin1Char('-')) ||
        given[1].startsWith(QLatin1Char('-'))) {
        err << "uso: deskadmin load TABELLA FILE.csv [--replace]\n"
               "  una tabella che contiene già righe resta com'è, salvo con --replace\n";
        return ExitUsage;
    }
    const tabledesk::CatalogueTable *table = find(given[0]);
    if (!table)
        return unknownTable(given[0], err);
    const tabledesk::CsvLoad load = tabledesk::CsvTransfer::loadTable(*table, given[1], replace);
    if (!load.loaded) {
        err << QStringLiteral("deskadmin: caricamento di %1 interrotto, la tabella è rimasta "
                              "com'era:\n  %2")
                   .arg(table->name, load.message)
            << Qt::endl;
        return ExitFailed;
    }
    out << QStringLiteral("%1: lette %2 righe, scritte %3")
               .arg(table->name)
               .arg(load.rowsRead)
               .arg(load.rowsWritten);
    if (load.rowsReplaced > 0)
        out << QStringLiteral(" (sostituite %1 righe)").arg(load.rowsReplaced);
    out << Qt::endl;
    return 0;
}

int runChanges(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() > 1) {
        err << "uso: deskadmin changes [TABELLA]\n";
        return ExitUsage;
    }
    QString sql = QStringLiteral("SELECT DataOperazione, OraOperazione, Utente, Postazione, "
                                 "Tabella, Operazione, Chiave, ValoriPrecedenti, ValoriNuovi "
                                 "FROM ModificheArchivi");
    const tabledesk::CatalogueTable *table = args.isEmpty() ? nullptr : find(args[0]);
    // A null table means either no filter or an unknown name; only the second is refused here, so
    // below this point null means every table.
    if (!args.isEmpty() && !table)
        return unknownTable(args[0], err);
    if (table)
        sql += QStringLiteral(" WHERE Tabella = :Tabella");
    // RecId gives the order of the listing; changesSummary relies on the same order when it takes
    // the highest RecId as the latest change.
    Query changes(Books, sql + QStringLiteral(" ORDER BY RecId"));
    // Bound only when the WHERE clause was added, and with the catalogue's own name, not the typed
    // text.
    if (table)
        changes.bind(QStringLiteral("Tabella"), table->name);
    int count = 0;
    for (changes.open(); changes.onRow(); changes.next()) {
        ++count;
        out << QStringLiteral("%1 %2 %3@%4 %5 %6 %7")
                   .arg(storedDate(changes.value(QStringLiteral("DataOperazione")))
                            .toString(QStringLiteral("dd/MM/yyyy")),
                        storedTime(changes.value(QStringLiteral("OraOperazione"))),
                        changes.text(QStringLiteral("Utente")),
                        changes.text(QStringLiteral("Postazione")),
                        changes.text(QStringLiteral("Tabella")),
                        changes.text(QStringLiteral("Operazione")),
                        changes.text(QStringLiteral("Chiave")))
            << Qt::endl;
        const QString before = changes.text(QStringLiteral("ValoriPrecedenti"));
        const QString after = changes.text(QStringLiteral("ValoriNuovi"));
        // Each side is printed only if it holds something, so a record with new values alone shows
        // just the "dopo" line.
        if (!before.isEmpty())
            out << QStringLiteral("  prima: ") << before << Qt::endl;
        if (!after.isEmpty())
            out << QStringLiteral("  dopo:  ") << after << Qt::endl;
    }
    changes.close();
    out << QStringLiteral("Modifiche elencate: %1").arg(count) << Qt::endl;
    return 0;
}

QString changesSummary()
{
    // Checked first so that books without the table yield a hint in the summary instead of a query
    // on a missing table.
    if (!Database::of(Books).tableExists(QStringLiteral("ModificheArchivi")))
        return QStringLiteral("Modifiche agli archivi: tabella ModificheArchivi assente "
                              "(\"deskadmin init\" la crea)");
    Query count(Books, QStringLiteral("SELECT COUNT(*) AS Numero FROM ModificheArchivi"));
    // COUNT gives one row even for an empty table, so the value is read without testing onRow().
    count.open();
    const int changes = count.integer(QStringLiteral("Numero"));
    count.close();
    QString summary = QStringLiteral("Modifiche agli archivi registrate: %1").arg(changes);
    // Leaving here at zero guarantees that the query below has a row to read.
    if (changes == 0)
        return summary;
    Query last(Books, QStringLiteral("SELECT DataOperazione, OraOperazione, Tabella FROM "
                                     "ModificheArchivi ORDER BY RecId DESC LIMIT 1"));
    last.open();
    summary += QStringLiteral(" (ultima il %1 alle %2, tabella %3)")
                   .arg(storedDate(last.value(QStringLiteral("DataOperazione")))
                            .toString(QStringLiteral("dd/MM/yyyy")),
                        storedTime(last.value(QStringLiteral("OraOperazione"))),
                        last.text(QStringLiteral("Tabella")));
    last.close();
    return summary;
}

} // namespace desk::admin
