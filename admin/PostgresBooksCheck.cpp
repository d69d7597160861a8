/*
 * Checks, on PostgreSQL books, what the server itself guards: the signatures of the seals and the
 * rights of the workstations' role. Each check builds one BooksCheckPart, a title and its list of
 * faults, and postgresBooksChecks() returns them in a fixed order, or nothing for another driver.
 * The signature check lets the server compute the expected signatures and fetches just the rows
 * that fail; the rights check asks the server's privilege functions table by table and function by
 * function. The checks share no state beyond the FondoDat database, and a precondition that fails
 * ends its own part early without touching the other.
 */
#include "PostgresBooksCheck.h"

#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Schema.h"

#include <QDate>
#include <QRegularExpression>

#include <map>

namespace desk::admin {

using namespace desk::store;

namespace {

// The rows of a statement read whole by the store, gone through one at a time.
class ReadRows
{
public:
    ReadRows(Database &db, const QString &sql, const QVariantList &values = {})
    {
        // The rows are gathered before the constructor returns, so a caller may run other
        // statements on the same database while it goes through them.
        db.read(sql, values, [this](const QVariantList &row) { m_rows.append(row); });
    }
    bool next() { return ++m_at < m_rows.size(); }
    QVariant value(int i) const { return m_rows[m_at].value(i); }

private:
    QList<QVariantList> m_rows;
    // Starts before the first row, so next() must have returned true before value() is called; a
    // lone next() also serves as the test for an empty result.
    qsizetype m_at = -1;
};

// These statements are run as raw SQL, so a date arrives in the form the database stores it. A
// field definition made up on the spot lets the store convert it as it would a date column.
QString dayText(const QVariant &stored)
{
    return Database::of(FondoDat)
        .fromStored(FieldDef{QStringLiteral("DataRegistrazione"), FieldType::Date, 0}, stored)
        .toDate()
        .toString(QStringLiteral("dd/MM/yyyy"));
}

// The seals whose signature is missing or is not the key's for the seal as stored, in the chain's
// order: the first of each desk named, those after it counted (a chain rewritten from there on).
QStringList signatureFaults(const QString &seals, const QString &key, const QString &order,
                            const std::function<QString(const ReadRows &)> &named)
{
    // Column 0 is the desk, column 1 tells a missing signature from a wrong one, and the key
    // columns start at 2, which is where the named callbacks read them. IS DISTINCT FROM also
    // reports a row for which the signature function returns null, where a plain <> would give
    // null and drop it. The order by desk and then by chain makes the first row of each desk its
    // earliest failing seal.
    Database &db = Database::of(FondoDat);
    ReadRows q(db, QStringLiteral("SELECT Cassa, Firma IS NULL, %1 FROM %2 WHERE Firma "
                                  "IS NULL OR Firma IS DISTINCT FROM %3(Sigillo, "
                                  "VersioneFirma) ORDER BY Cassa, %4")
                       .arg(key, seals, QLatin1String(SignatureFunction), order));
    QStringList faults;
    std::map<int, int> after; // desk -> failing seals after its first
    while (q.next()) {
        const int desk = q.value(0).toInt();
        if (after.count(desk)) {
            ++after[desk];
            continue;
        }
        after[desk] = 0;
        faults << named(q) +
                      (q.value(1).toBool()
                           ? QStringLiteral("sigillo senza firma (\"deskadmin init\" firma quelli "
                                            "scritti prima delle firme)")
                           : QStringLiteral("la firma del sigillo non è valida: righe e sigilli "
                                            "riscritti senza la chiave delle firme"));
    }
    // The map goes through desks in ascending order, the same order in which the rows added their
    // faults, so the i-th entry belongs to faults[i]. With three failing seals at desk 1 and one
    // at desk 2, the map holds 2 and 0: the first message gains a note of 2 more and the second
    // stays as it is. Changing the ORDER BY on Cassa would attach the counts to the wrong desks.
    int i = 0;
    for (const auto &[desk, more] : after) {
        if (more > 0)
            faults[i] += QStringLiteral(" (non valide anche le %1 firme che seguono)").arg(more);
        ++i;
    }
    return faults;
}

BooksCheckPart signatures()
{
    BooksCheckPart part{QStringLiteral("firme dei sigilli di registrazioni e chiusure, con la "
                                       "chiave delle firme del server"),
                        {}};
    // The queries below call this function on the server and would fail without it, so its absence
    // is reported as the single fault of this part.
    if (!Database::of(FondoDat).functionExists(QLatin1String(SignatureFunction))) {
        part.errors << QStringLiteral("sigilli senza firme: eseguire \"deskadmin init\"");
        return part;
    }
    part.errors << signatureFaults(QStringLiteral("SigilliRegistrazioni"),
                                   QStringLiteral("NumeroRegistrazione, DataRegistrazione"),
                                   QStringLiteral("Progressivo"), [](const ReadRows &q) {
                                       return QStringLiteral("cassa %1 n. %2 del %3: ")
                                           .arg(q.value(0).toInt())
                                           .arg(q.value(2).toInt())
                                           .arg(dayText(q.value(3)));
                                   });
    part.errors << signatureFaults(QStringLiteral("SigilliChiusure"),
                                   QStringLiteral("NumeroChiusura"),
                                   QStringLiteral("NumeroChiusura"), [](const ReadRows &q) {
                                       return QStringLiteral("cassa %1 chiusura n. %2: ")
                                           .arg(q.value(0).toInt())
                                           .arg(q.value(2).toInt());
                                   });
    part.errors << signatureFaults(QStringLiteral("SigilliChiusurePeriodo"),
                                   QStringLiteral("NumeroChiusura"),
                                   QStringLiteral("NumeroChiusura"), [](const ReadRows &q) {
                                       return QStringLiteral("cassa %1 chiusura di periodo n. "
                                                             "%2: ")
                                           .arg(q.value(0).toInt())
                                           .arg(q.value(2).toInt());
                                   });
    return part;
}

// The rights a role holds on a table that change it.
QStringList changingRights(const QString &role, const QString &table)
{
    // INSERT and UPDATE can be granted on single columns, which has_table_privilege alone does not
    // see, hence the second call for those two; DELETE, TRUNCATE and TRIGGER exist for whole
    // tables only. The seven calls take seven pairs of role and table, and the five result columns
    // follow the order of the names in the loop below.
    ReadRows q(Database::of(FondoDat),
               QStringLiteral("SELECT has_table_privilege(?, ?, 'INSERT') OR "
                              "has_any_column_privilege(?, ?, 'INSERT'), has_table_privilege(?, ?, "
                              "'UPDATE') OR has_any_column_privilege(?, ?, 'UPDATE'), "
                              "has_table_privilege(?, ?, 'DELETE'), has_table_privilege(?, ?, "
                              "'TRUNCATE'), has_table_privilege(?, ?, 'TRIGGER')"),
               {role, table, role, table, role, table, role, table, role, table, role, table, role,
                table});
    QStringList rights;
    if (q.next())
        for (int i = 0; i < 5; ++i)
            if (q.value(i).toBool())
                rights << QStringList{"INSERT", "UPDATE", "DELETE", "TRUNCATE", "TRIGGER"}[i];
    return rights;
}

BooksCheckPart workstationRights()
{
    Database &db = Database::of(FondoDat);
    const QString &role = db.settings().workstationRole;
    BooksCheckPart part{QStringLiteral("diritti del ruolo delle postazioni"), {}};
    // A role left out of the settings is no fault: the title says that the rights were not
    // checked, and the error list stays empty.
    if (role.isEmpty()) {
        part.what += QStringLiteral(": WORKSTATION_ROLE non indicato nel gruppo [FondoDat] del "
                                    "file degli alias, non controllati");
        return part;
    }
    part.what += QStringLiteral(" %1: nessuna tabella dei libri cambiata direttamente, chiave "
                                "delle firme non leggibile")
                     .arg(role);
    ReadRows found(db, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = ?"), {role});
    // The privilege functions raise an error for a role name the server does not know, so the part
    // must end here.
    if (!found.next()) {
        part.errors << QStringLiteral("il ruolo delle postazioni %1 non esiste").arg(role);
        return part;
    }
    // The checks go on after this fault. The server answers yes to every privilege question about
    // a superuser, so the tables found below are listed as well.
    if (found.value(0).toBool())
        part.errors << QStringLiteral("il ruolo delle postazioni %1 è un superutente: può cambiare "
                                      "ogni tabella dei libri")
                           .arg(role);
    for (const TableDef &def : Schema::sharedTables()) {
        // Asking for rights on a table that does not exist is an error on the server, not a no.
        if (!db.tableExists(def.name))
            continue;
        const QStringList rights = changingRights(role, def.name);
        if (!rights.isEmpty())
            part.errors << QStringLiteral("tabella %1: il ruolo delle postazioni %2 può %3")
                               .arg(def.name, role, rights.join(QStringLiteral(", ")));
    }
    const QString key = QLatin1String(SignatureKeyTable);
    if (db.tableExists(key)) {
        ReadRows reads(db,
                       QStringLiteral("SELECT has_table_privilege(?, ?, 'SELECT') OR "
                                      "has_any_column_privilege(?, ?, 'SELECT')"),
                       {role, key, role, key});
        // For the key even reading is a fault, whereas for the tables above only changing rights
        // count.
        if ((reads.next() && reads.value(0).toBool()) || !changingRights(role, key).isEmpty())
            part.errors << QStringLiteral("tabella %1: il ruolo delle postazioni %2 vi accede "
                                          "(la chiave delle firme è del solo amministratore)")
                               .arg(key, role);
    }
    // The server identifies a function by its argument types alone, so parameter names starting
    // with p_ are cut out together with the space after them: f(p_a integer, p_b text) becomes
    // f(integer, text).
    static const QRegularExpression argumentName(QStringLiteral("\\bp_\\w+ "));
    for (QString function : ownerFunctions()) {
        function.remove(argumentName);
        // The existence test takes the bare name, the privilege question the whole signature; a
        // function not there is skipped because asking about it would fail.
        const QString name = function.section(QLatin1Char('('), 0, 0);
        if (!db.functionExists(name))
            continue;
        ReadRows runs(db, QStringLiteral("SELECT has_function_privilege(?, ?, 'EXECUTE')"),
                      {role, function});
        if (runs.next() && runs.value(0).toBool())
            part.errors << QStringLiteral("funzione %1: il ruolo delle postazioni %2 può "
                                          "eseguirla")
                               .arg(function, role);
    }
    return part;
}

} // namespace

QList<BooksCheckPart> postgresBooksChecks()
{
    if (Database::of(FondoDat).driver() != Driver::Postgres)
        return {};
    return {signatures(), workstationRights()};
}

} // namespace desk::admin
