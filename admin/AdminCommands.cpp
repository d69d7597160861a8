#include "AdminCommands.h"

#include "BooksRestore.h"
#include "DefaultAliasFile.h"
#include "DemoAgency.h"
#include "DemoData.h"

#include "closedesk/ClosingSeal.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/BackupDestination.h"
#include "runtime/store/BooksBackup.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Scratch.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "tabledesk/TableCatalogue.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>
#include <unistd.h>

namespace desk::admin {

using namespace desk::store;

namespace {

// Creates the missing tables of one alias, and its folder and database file when missing, and
// returns the names of the tables.
QStringList createMissingTables(const QString &alias, AliasKind kind)
{
    Database &db = Database::create(alias);
    QStringList missing;
    for (const TableDef &def :
         kind == AliasKind::Shared ? Schema::sharedTables() : Schema::workTables())
        if (!db.tableExists(def.name))
            missing << def.name;
    Schema::createMissing(db, kind);
    return missing;
}

// The owner of PostgreSQL books that this connection may not act for: a workstation's role,
// which makes its own work tables and leaves the books' tables to the administrator. Empty when
// the books are SQLite, not made yet, or the connection may change them.
QString booksOwnerElsewhere()
{
    Database &books = Database::create(QString::fromLatin1(FondoDat));
    if (books.driver() != Driver::Postgres)
        return {};
    const QVariantList row = books.readRow(
        QStringLiteral("SELECT tableowner, pg_has_role(current_user, tableowner, 'USAGE') "
                       "FROM pg_tables WHERE schemaname = current_schema() AND "
                       "tablename = 'movimenti'"));
    if (row.isEmpty() || row[1].toBool())
        return {};
    return row[0].toString();
}

QString location(const AliasSettings &alias)
{
    if (alias.driver == Driver::Postgres)
        return QStringLiteral("PostgreSQL %1 su %2:%3")
            .arg(alias.database, alias.host)
            .arg(alias.port);
    return alias.path;
}

bool agencyRecordMissing()
{
    Table agency(FondoDat, QStringLiteral("IntestazioneAgenzia"));
    agency.open();
    return agency.isEmpty();
}

// The cash rules start at the law's limits; the administrator may change them later.
void seedCashRules(QTextStream &out)
{
    const tabledesk::CatalogueTable *rules =
        tabledesk::Catalogue::find(QStringLiteral("RegoleContante"));
    Table table(FondoDat, rules->name);
    table.open();
    if (!table.isEmpty())
        return;
    const tabledesk::Record defaults = rules->newRecord();
    table.append();
    for (auto field = defaults.cbegin(); field != defaults.cend(); ++field)
        table.setValue(field.key(), field.value());
    table.post();
    out << rules->name << QStringLiteral(": limiti del contante di legge") << Qt::endl;
}

} // namespace

void runInit(QTextStream &out)
{
    // A new agency starts here, on empty books, before any alias file exists.
    const QString file = AliasSettings::aliasFile();
    if (!QFileInfo::exists(file))
        DefaultAliasFile::write(file, DefaultAliasFile::dataFolder());
    const QString owner = booksOwnerElsewhere();
    QList<std::pair<const char *, AliasKind>> aliases{{FondoDatLocale, AliasKind::Work}};
    if (owner.isEmpty())
        aliases.prepend({FondoDat, AliasKind::Shared});
    for (const auto &[alias, kind] : aliases) {
        const QStringList created = createMissingTables(QString::fromLatin1(alias), kind);
        if (created.isEmpty())
            out << alias << QStringLiteral(": tutte le tabelle sono già presenti") << Qt::endl;
        else
            out << alias << QStringLiteral(": create ") << created.join(QStringLiteral(", "))
                << Qt::endl;
    }
    if (!owner.isEmpty()) {
        out << QStringLiteral("FondoDat: i libri sono del ruolo %1; le loro tabelle le crea e "
                              "aggiorna l'amministratore con \"deskadmin init\"")
                   .arg(owner)
            << Qt::endl;
        return;
    }
    // A new agency accepts the usual card circuits from the start; the administrator adds others.
    const DemoTable accepted = cardCircuits();
    Transaction circuitsLoad(FondoDat);
    const DemoTableLoad circuits = DemoAgency::loadIfEmpty(accepted);
    circuitsLoad.commit();
    if (!circuits.skipped) {
        QStringList names;
        for (const QVariantList &row : accepted.rows)
            names << row[0].toString();
        out << QStringLiteral("FondoDat: caricati i circuiti delle carte di pagamento %1")
                   .arg(names.join(QStringLiteral(", ")))
            << Qt::endl;
    }
    seedCashRules(out);
    Database &books = Database::of(FondoDat);
    const QString &role = books.settings().workstationRole;
    if (books.driver() == Driver::Postgres && !role.isEmpty()) {
        grantWorkstationRole(books, role);
        out << QStringLiteral("FondoDat: il ruolo delle postazioni %1 legge i libri e vi scrive "
                              "solo con le funzioni di registrazione, storno, chiusura, "
                              "contabilità e giorno successivo")
                   .arg(role)
            << Qt::endl;
    }
}

void runDemo(QTextStream &out)
{
    for (const DemoTableLoad &load : DemoAgency::load()) {
        if (load.skipped)
            out << load.table << QStringLiteral(": già compilata, lasciata com'è") << Qt::endl;
        else
            out << load.table << QStringLiteral(": caricate %1 righe").arg(load.rows) << Qt::endl;
    }
}

void runSetup(QTextStream &out)
{
    QString ignored;
    QTextStream quiet(&ignored);
    runInit(quiet);
    if (agencyRecordMissing())
        runDemo(quiet);
    const AliasSettings books = Database::of(FondoDat).settings();
    const AliasSettings work = Database::of(FondoDatLocale).settings();
    out << QStringLiteral("Archivi: %1 in %2, %3 in %4 (file degli alias %5)")
               .arg(books.name, location(books), work.name, location(work),
                    AliasSettings::aliasFile())
        << Qt::endl;
}

void runBackup(const QString &target, QTextStream &out)
{
    const AliasSettings books = AliasSettings::read(QString::fromLatin1(FondoDat));
    const BooksBackup backup(books);
    QString file = target;
    if (file.isEmpty()) {
        backup.makeFolder();
        file = backup.writeNew(QDateTime::currentDateTime());
    } else {
        backup.writeTo(file);
    }
    CopyRecord(books).copyTaken();
    out << QStringLiteral("Copia dell'archivio FondoDat scritta in %1").arg(file) << Qt::endl;
}

// The copy is taken into a scratch folder of the backup folder, then sent.
void runBackupTo(const QString &destination, QTextStream &out)
{
    const AliasSettings books = AliasSettings::read(QString::fromLatin1(FondoDat));
    const BooksBackup backup(books);
    backup.makeFolder();
    removeStaleScratch(books.backupFolder);
    const std::unique_ptr<QTemporaryDir> scratch = makeScratchFolder(books.backupFolder);
    if (!scratch->isValid())
        throw StoreError(QStringLiteral("Impossibile scrivere nella cartella %1 (%2).")
                             .arg(books.backupFolder, scratch->errorString()));
    const QString name = QFileInfo(backup.datedFile(QDateTime::currentDateTime())).fileName();
    const QString file = scratch->filePath(name);
    backup.writeTo(file);
    QString sent;
    try {
        sent = BackupDestination(books, destination).send(file, name);
    } catch (const StoreError &e) {
        throw StoreError(QStringLiteral("Invio della copia dell'archivio FondoDat a %1 non "
                                        "riuscito: %2")
                             .arg(destination, e.message()));
    }
    CopyRecord(books).copyTaken();
    out << QStringLiteral("Copia dell'archivio FondoDat scritta in %1").arg(sent) << Qt::endl;
}

void runRestore(const QString &file, QTextStream &out)
{
    BooksRestore(AliasSettings::read(QString::fromLatin1(FondoDat)), out).from(file);
}

void runRestoreFrom(const QString &destination, const QString &copy, QTextStream &out)
{
    const AliasSettings books = AliasSettings::read(QString::fromLatin1(FondoDat));
    BooksRestore(books, out).from(BackupDestination(books, destination), copy);
}

int runVerifyBackup(const QString &destination, const QString &copy, QTextStream &out)
{
    // It runs after each day's copy, beside the operator's work: it gives way to it.
    [[maybe_unused]] const int gentle = ::nice(10);
    const AliasSettings books = AliasSettings::read(QString::fromLatin1(FondoDat));
    BooksRestore verifier(books, out);
    CopyRecord record(books);
    QString verified;
    QDateTime taken;
    QString failure;
    const auto check = [&](const std::function<void()> &verify) {
        try {
            verify();
        } catch (const StoreError &e) {
            out << e.message() << Qt::endl;
            if (failure.isEmpty())
                failure = e.message().section(QLatin1Char('\n'), 0, 0);
        }
    };
    if (!destination.isEmpty()) {
        verified = destination + (copy.isEmpty() ? QString() : QLatin1Char(' ') + copy);
        taken = QDateTime::currentDateTime();
        check([&] { verifier.verify(BackupDestination(books, destination), copy); });
    } else {
        const QString latest = CopyRecord::latestCopy(books);
        if (latest.isEmpty())
            throw StoreError(QStringLiteral("Nessuna copia dell'archivio FondoDat nella cartella "
                                            "delle copie %1.")
                                 .arg(books.backupFolder));
        verified = QFileInfo(latest).fileName();
        taken = QFileInfo(latest).lastModified();
        check([&] { verifier.verify(latest); });
        const BackupDestination away(books, books.backupTo);
        if (!books.backupTo.isEmpty() && away.readable())
            check([&] { verifier.verify(away, QString()); });
    }
    record.verified(verified, taken, failure.isEmpty(), failure);
    return failure.isEmpty() ? 0 : 1;
}

void runSeal(QTextStream &out)
{
    const int sealed = posting::sealUnsealedRegistrations();
    if (sealed == 0)
        out << QStringLiteral("Ogni registrazione ha già il suo sigillo") << Qt::endl;
    else
        out << QStringLiteral("Sigillate %1 registrazioni che non avevano sigillo (segnate come "
                              "sigillate dopo)")
                   .arg(sealed)
            << Qt::endl;
    if (const int closings = closedesk::sealUnsealedClosings())
        out << QStringLiteral("Sigillate %1 chiusure registrate che non avevano sigillo")
                   .arg(closings)
            << Qt::endl;
    signUnsignedSeals(Database::of(FondoDat)); // PostgreSQL: the new seals signed with the key
}

} // namespace desk::admin
