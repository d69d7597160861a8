#include "BooksCheck.h"

#include "PostgresBooksCheck.h"

#include "closedesk/ClosingSeal.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/Schema.h"
#include "runtime/suite/CashDesk.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace desk::admin {

using namespace desk::store;

namespace {

// The tables whose rows belong to a registration and carry its key.
const QStringList RegistrationRows{"Colonne", "Titoli", "Finanziario", "Assegni", "Coge"};

const QString SameRegistration =
    QStringLiteral("r.Cassa = m.Cassa AND r.NumeroRegistrazione = m.NumeroRegistrazione AND "
                   "r.DataRegistrazione = m.DataRegistrazione");

QSqlQuery select(const QString &sql, const QVariantList &values = {})
{
    return Database::of(FondoDat).select(sql, values);
}

QDate storedDate(const QVariant &value)
{
    return Database::of(FondoDat)
        .fromStored(FieldDef{QStringLiteral("DataRegistrazione"), FieldType::Date, 0}, value)
        .toDate();
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

QString amount(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

void BooksCheck::section(const QString &what)
{
    m_out << QStringLiteral("Controllo: ") << what << Qt::endl;
}

void BooksCheck::error(const QString &what)
{
    ++m_errors;
    m_out << QStringLiteral("  ERRORE ") << what << Qt::endl;
}

void BooksCheck::error(int desk, int number, const QDate &date, const QString &what)
{
    error(QStringLiteral("cassa %1 n. %2 del %3: %4")
              .arg(desk)
              .arg(number)
              .arg(date.toString(QStringLiteral("dd/MM/yyyy")), what));
}

void BooksCheck::warning(int desk, int number, const QDate &date, const QString &what)
{
    ++m_warnings;
    m_out << QStringLiteral("  AVVISO cassa %1 n. %2 del %3: %4")
                 .arg(desk)
                 .arg(number)
                 .arg(date.toString(QStringLiteral("dd/MM/yyyy")), what)
          << Qt::endl;
}

bool BooksCheck::run()
{
    const AliasSettings &books = Database::of(FondoDat).settings();
    m_out << QStringLiteral("Archivio FondoDat: %1").arg(books.where()) << Qt::endl;
    checkEngine();
    const QList<int> desks = suite::CashDesks();
    section(QStringLiteral("numeri delle registrazioni unici e senza salti per cassa, contatore "
                           "non inferiore al numero più alto"));
    for (int desk : desks)
        checkNumbers(desk);
    section(QStringLiteral("nessuna riga senza la sua registrazione (%1)")
                .arg(RegistrationRows.join(QStringLiteral(", "))));
    checkOrphans();
    section(QStringLiteral("totale di ogni registrazione uguale alle sue righe di colonna (righe "
                           "di compensazione escluse), regolamento in quadratura"));
    checkAgreement();
    section(QStringLiteral("catena dei sigilli di ogni cassa (ogni sigillo ricalcolato)"));
    for (int desk : desks)
        checkSeals(desk);
    section(QStringLiteral("catena dei sigilli delle chiusure registrate di ogni cassa"));
    for (int desk : desks)
        for (const closing::ClosingSealFault &fault : closing::VerifyClosingSeals(desk))
            error(QStringLiteral("cassa %1 chiusura n. %2: %3")
                      .arg(fault.cashDesk)
                      .arg(fault.number)
                      .arg(fault.what));
    for (const BooksCheckPart &part : PostgresBooksChecks()) {
        section(part.what);
        for (const QString &fault : part.errors)
            error(fault);
    }
    if (m_errors == 0)
        m_out << QStringLiteral("Esito: l'archivio è integro");
    else
        m_out << QStringLiteral("Esito: %1 errori").arg(m_errors);
    if (m_warnings > 0)
        m_out << QStringLiteral(", %1 avvisi").arg(m_warnings);
    m_out << Qt::endl;
    return m_errors == 0;
}

void BooksCheck::checkEngine()
{
    if (Database::of(FondoDat).driver() == Driver::Sqlite)
        checkSqliteEngine();
    else
        checkPostgresEngine();
}

void BooksCheck::checkSqliteEngine()
{
    section(QStringLiteral("integrità del file SQLite (PRAGMA integrity_check)"));
    QSqlQuery q = select(QStringLiteral("PRAGMA integrity_check"));
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            error(QStringLiteral("SQLite: %1").arg(line));
    }
}

// amcheck verifies the B-tree indexes when the administrator installed it in the database;
// otherwise every table is read whole, which finds pages the server cannot read.
void BooksCheck::checkPostgresEngine()
{
    const bool amcheck =
        select(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'amcheck'")).next();
    if (amcheck) {
        section(QStringLiteral("integrità degli indici PostgreSQL (amcheck, bt_index_check)"));
        QSqlQuery q = select(QStringLiteral(
            "SELECT c.relname, bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid "
            "= i.indexrelid JOIN pg_am a ON a.oid = c.relam WHERE a.amname = 'btree' AND "
            "c.relnamespace = current_schema()::regnamespace"));
        while (q.next()) {
        }
    } else {
        section(QStringLiteral("integrità: lettura completa di ogni tabella PostgreSQL "
                               "(amcheck non installato nel database: indici non verificati)"));
    }
    for (const TableDef &def : Schema::sharedTables())
        if (Database::of(FondoDat).tableExists(def.name))
            select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.name)).next();
}

void BooksCheck::checkNumbers(int desk)
{
    QSqlQuery q = select(QStringLiteral("SELECT NumeroRegistrazione, COUNT(*), "
                                        "MIN(DataRegistrazione) FROM Movimenti WHERE Cassa = ? "
                                        "AND NumeroRegistrazione <> 0 GROUP BY "
                                        "NumeroRegistrazione ORDER BY NumeroRegistrazione"),
                         {desk});
    int previous = 0;
    int highest = 0;
    while (q.next()) {
        const int number = q.value(0).toInt();
        if (q.value(1).toInt() > 1)
            error(desk, number, storedDate(q.value(2)),
                  QStringLiteral("numero usato da %1 registrazioni").arg(q.value(1).toInt()));
        if (previous > 0 && number > previous + 1)
            error(QStringLiteral("cassa %1 n. %2: numero mancante (registrazioni assenti da n. "
                                 "%2 a n. %3)")
                      .arg(desk)
                      .arg(previous + 1)
                      .arg(number - 1));
        previous = number;
        highest = number;
    }
    QSqlQuery counter =
        select(QStringLiteral("SELECT NumRegCassa%1 FROM IntestazioneAgenzia").arg(desk));
    if (!counter.next()) {
        error(QStringLiteral("manca il record dell'agenzia (IntestazioneAgenzia)"));
        return;
    }
    if (counter.value(0).toInt() < highest)
        error(QStringLiteral("cassa %1: contatore delle registrazioni a %2, inferiore al numero "
                             "più alto registrato (%3)")
                  .arg(desk)
                  .arg(counter.value(0).toInt())
                  .arg(highest));
}

void BooksCheck::checkOrphans()
{
    for (const QString &table : RegistrationRows) {
        QSqlQuery q = select(QStringLiteral("SELECT r.Cassa, r.NumeroRegistrazione, "
                                            "r.DataRegistrazione, COUNT(*) FROM %1 r WHERE NOT "
                                            "EXISTS (SELECT 1 FROM Movimenti m WHERE %2) GROUP "
                                            "BY r.Cassa, r.NumeroRegistrazione, "
                                            "r.DataRegistrazione ORDER BY 1, 2, 3")
                                 .arg(table, SameRegistration));
        while (q.next())
            error(q.value(0).toInt(), q.value(1).toInt(), storedDate(q.value(2)),
                  QStringLiteral("%1 righe di %2 senza la registrazione (Movimenti)")
                      .arg(q.value(3).toInt())
                      .arg(table));
    }
}

// The programs write the header's total as what the columns moved before any compensation row,
// and settle what the columns moved, compensation included: in Euro, the Lire at the agency's
// rate, to the cent. A registration the operator posted with its difference open (Forza) looks
// in the books exactly like one whose settlement was altered, so it is a warning that names it.
void BooksCheck::checkAgreement()
{
    QSqlQuery rate = select(QStringLiteral("SELECT ValoreEuro FROM IntestazioneAgenzia"));
    const double euroRate = rate.next() ? rate.value(0).toDouble() : 0.0;
    const QString compensation =
        QStringLiteral("r.Polizza = '99999999' AND r.Quietanza = '9999999999'");
    const QString net =
        QStringLiteral("COALESCE(r.ColonnaEntrata, 0) - COALESCE(r.ColonnaUscita, 0)");
    QSqlQuery q = select(
        QStringLiteral(
            "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione, m.TotaleOperazione, "
            "(SELECT COALESCE(SUM(CASE WHEN %1 THEN 0 ELSE %2 END), 0) FROM Colonne r WHERE %3), "
            "(SELECT COALESCE(SUM(%2), 0) FROM Colonne r WHERE %3), "
            "(SELECT COALESCE(SUM(COALESCE(r.ContanteEuro, 0) + COALESCE(r.AssegnoEuro, 0)), 0) "
            "FROM Finanziario r WHERE %3), "
            "(SELECT COALESCE(SUM(COALESCE(r.ContanteLire, 0) + COALESCE(r.AssegnoLire, 0)), 0) "
            "FROM Finanziario r WHERE %3) "
            "FROM Movimenti m ORDER BY m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione")
            .arg(compensation, net, SameRegistration));
    while (q.next()) {
        const int desk = q.value(0).toInt();
        const int number = q.value(1).toInt();
        const QDate date = storedDate(q.value(2));
        const double total = q.value(3).toDouble();
        const double columns = q.value(4).toDouble();
        const double owed = q.value(5).toDouble();
        const double lire = q.value(7).toDouble();
        const double settled = q.value(6).toDouble() + (euroRate > 0 ? lire / euroRate : 0.0);
        if (cents(total) != cents(columns))
            error(desk, number, date,
                  QStringLiteral("totale %1, righe di colonna %2")
                      .arg(amount(total), amount(columns)));
        if (cents(owed - settled) != 0)
            warning(desk, number, date,
                    QStringLiteral("non quadrata: righe di colonna %1, regolato %2 (squadratura "
                                   "forzata dall'operatore, o righe alterate)")
                        .arg(amount(owed), amount(settled)));
    }
}

void BooksCheck::checkSeals(int desk)
{
    for (const posting::SealFault &fault : posting::VerifySeals(desk))
        error(fault.desk, fault.number, fault.date, fault.what);
}

} // namespace desk::admin
