// deskadmin check reads the books once. The registrations' tables and their seals are walked
// side by side in key order (posting::verifyBooksSeals, the walk verifySeals makes): the seals of
// every desk are recomputed from the rows as they stream by, and the same rows go to
// RegistrationFigures below, which keeps the figures the other parts hold each registration to
// (its number, its rows without their header, its total, its cheques). Each part's faults are
// gathered during the walk and printed under its own heading afterwards; no statement runs per
// registration.
//
// To check one more table keyed by registration in the same walk (the key's fields first, an
// index on them): name it in an override of walkedTables() in RegistrationFigures, take its rows
// in row() (its number follows the sealed tables', its columns are walkedNames() of it), judge
// them in registrationEnd() into a Findings of their own, and print that under a section() of
// run().

#include "BooksCheck.h"

#include "PostgresBooksCheck.h"
#include "TablesCommands.h"

#include "closedesk/ClosingReport.h"
#include "closedesk/ClosingSeal.h"
#include "closedesk/DayClosing.h"
#include "closedesk/DrawerCount.h"
#include "closedesk/RecordedClosing.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationCheck.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Schema.h"
#include "runtime/store/SeparateConnection.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <future>
#include <map>
#include <tuple>

namespace desk::admin {

using namespace desk::store;

namespace {

// Each row of a statement on the books, in the order read.
void read(const QString &sql, const QVariantList &values,
          const std::function<void(const QVariantList &)> &takeRow)
{
    Database::of(FondoDat).read(sql, values, takeRow);
}

QVariantList readRow(const QString &sql)
{
    return Database::of(FondoDat).readRow(sql);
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

// What PRAGMA integrity_check finds wrong with a SQLite file: its pages, its records, every
// index against its table. Read on a connection of its own, so that it runs on a thread of its
// own beside the books' walk.
QStringList sqliteIntegrityProblems(const QString &file)
{
    QStringList problems;
    SeparateConnection::withSqliteFile(
        file,
        [&](SeparateConnection &db) {
            for (const QVariantList &row : db.rows(QStringLiteral("PRAGMA integrity_check")))
                if (row[0].toString() != QLatin1String("ok"))
                    problems << row[0].toString();
        },
        true);
    return problems;
}

QString day(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// "cassa 1 n. 3 del 14/12/2024: what".
QString ofRegistration(int desk, int number, const QDate &date, const QString &what)
{
    return QStringLiteral("cassa %1 n. %2 del %3: %4").arg(desk).arg(number).arg(day(date), what);
}

} // namespace

// The lines one part of the check found, printed under its heading once the books are read.
struct Findings
{
    QStringList lines;
    int errors = 0;
    int warnings = 0;

    void error(const QString &what)
    {
        ++errors;
        lines << QStringLiteral("  ERRORE ") + what;
    }
    void warning(const QString &what)
    {
        ++warnings;
        lines << QStringLiteral("  AVVISO ") + what;
    }
};

namespace {

using posting::RegistrationRowsVisitor;
using posting::WalkedKey;

// A value summed as SUM(COALESCE(value, 0)) sums it.
double summed(const RowStream &row, int column)
{
    return row.kind(column) == RowStream::Kind::Null ? 0.0 : row.real(column);
}

// A value read as the header's own, as a number (a text that is none: 0).
double headerAmount(const RowStream &row, int column)
{
    switch (row.kind(column)) {
    case RowStream::Kind::Null:
        return 0;
    case RowStream::Kind::Integer:
    case RowStream::Kind::Real:
        return row.real(column);
    case RowStream::Kind::Text:
        return QString::fromUtf8(row.text(column)).toDouble();
    case RowStream::Kind::Other:
        break;
    }
    return row.value(column).toDouble();
}

// The figures each registration is held to, taken from the rows of the seals' walk as they
// stream by: the numbers of each desk (unique, without gaps), the rows whose header is gone,
// the total against the column rows and the settlement, the cheques listed against those the
// drawer counts. Each part's faults in its own Findings, in the books' key order.
class RegistrationFigures : public RegistrationRowsVisitor
{
public:
    RegistrationFigures(const QList<int> &desks, double euroRate)
        : m_desks(desks), m_euroRate(euroRate), m_policy(posting::CompensationPolicy.toUtf8()),
          m_bill(posting::CompensationBill.toUtf8())
    {
        const auto column = [](int table, const char *field) {
            const QString &name = posting::sealedTableNames()[table];
            return int(posting::walkedNames(*Schema::find(name)).indexOf(QLatin1String(field)));
        };
        m_total = column(Movimenti, "TotaleOperazione");
        m_in = column(Colonne, "ColonnaEntrata");
        m_out = column(Colonne, "ColonnaUscita");
        m_columnPolicy = column(Colonne, "Polizza");
        m_columnBill = column(Colonne, "Quietanza");
        m_cashEuro = column(Finanziario, "ContanteEuro");
        m_chequeEuro = column(Finanziario, "AssegnoEuro");
        m_cashLire = column(Finanziario, "ContanteLire");
        m_chequeLire = column(Finanziario, "AssegnoLire");
        m_listedEuro = column(Assegni, "ImportoEuro");
        m_listedLire = column(Assegni, "ImportoLire");
        orphans.resize(posting::sealedTableNames().size());
        m_sums.rows.resize(orphans.size() + walkedTables().size());
    }

    void row(int table, const RowStream &row) override
    {
        Sums &sums = m_sums;
        ++sums.rows[table];
        switch (table) {
        case Movimenti:
            sums.total = headerAmount(row, m_total);
            break;
        case Colonne: {
            const double net = summed(row, m_in) - summed(row, m_out);
            const bool compensation = row.kind(m_columnPolicy) == RowStream::Kind::Text &&
                                      row.text(m_columnPolicy) == m_policy &&
                                      row.kind(m_columnBill) == RowStream::Kind::Text &&
                                      row.text(m_columnBill) == m_bill;
            sums.columns += compensation ? 0.0 : net;
            sums.owed += net;
            break;
        }
        case Finanziario:
            sums.settledEuro += summed(row, m_cashEuro) + summed(row, m_chequeEuro);
            sums.settledLire += summed(row, m_cashLire) + summed(row, m_chequeLire);
            sums.drawerEuro += summed(row, m_chequeEuro);
            sums.drawerLire += summed(row, m_chequeLire);
            break;
        case Assegni:
            sums.listedEuro += summed(row, m_listedEuro);
            sums.listedLire += summed(row, m_listedLire);
            break;
        default:
            break;
        }
    }

    void registrationEnd(const WalkedKey &key, bool header) override
    {
        if (header) {
            if (key.number != 0 && m_desks.contains(key.desk))
                number(key);
            agreed(key);
            chequesListed(key);
        } else {
            for (int t = Movimenti + 1; t < int(orphans.size()); ++t)
                if (m_sums.rows[t] > 0)
                    orphans[t].error(ofRegistration(
                        key.desk, key.number, key.day(),
                        QStringLiteral("%1 righe di %2 senza la registrazione (Movimenti)")
                            .arg(m_sums.rows[t])
                            .arg(posting::sealedTableNames()[t])));
        }
        std::fill(m_sums.rows.begin(), m_sums.rows.end(), 0);
        m_sums = Sums{std::move(m_sums.rows)};
    }

    // Once the walk is over: the last number of each desk judged.
    void finish()
    {
        for (auto &[desk, walked] : m_numbers)
            closeNumber(desk, walked);
    }

    int highest(int desk) const
    {
        const auto walked = m_numbers.find(desk);
        return walked == m_numbers.end() ? 0 : walked->second.highest;
    }

    std::map<int, Findings> numbers; // by desk
    QList<Findings> orphans;         // by sealed table
    Findings agreement;
    Findings cheques;

private:
    enum Table { Movimenti, Colonne, Titoli, Finanziario, Assegni, Coge };

    // What the rows of one registration add up to.
    struct Sums
    {
        std::vector<int> rows; // by table
        double total = 0, columns = 0, owed = 0, settledEuro = 0, settledLire = 0;
        double drawerEuro = 0, drawerLire = 0, listedEuro = 0, listedLire = 0;
    };

    // The registrations of one number of a desk (one, unless a number was used twice).
    struct Numbers
    {
        int previous = 0; // the number before the current one
        int highest = 0;
        int number = 0;
        int count = 0;
        QDate first; // the earliest date of the current number
    };

    void number(const WalkedKey &key)
    {
        Numbers &walked = m_numbers[key.desk];
        if (walked.count > 0 && walked.number == key.number) {
            ++walked.count;
            return;
        }
        closeNumber(key.desk, walked);
        walked.number = key.number;
        walked.count = 1;
        walked.first = key.day();
    }

    void closeNumber(int desk, Numbers &walked)
    {
        if (walked.count == 0)
            return;
        Findings &found = numbers[desk];
        if (walked.count > 1)
            found.error(ofRegistration(
                desk, walked.number, walked.first,
                QStringLiteral("numero usato da %1 registrazioni").arg(walked.count)));
        if (walked.previous > 0 && walked.number > walked.previous + 1)
            found.error(QStringLiteral("cassa %1 n. %2: numero mancante (registrazioni assenti "
                                       "da n. %2 a n. %3)")
                            .arg(desk)
                            .arg(walked.previous + 1)
                            .arg(walked.number - 1));
        walked.previous = walked.highest = walked.number;
        walked.count = 0;
    }

    // The programs write the header's total as what the columns moved before any compensation
    // row, and settle what the columns moved, compensation included: in Euro, the Lire at the
    // agency's rate, to the cent. A registration the operator posted with its difference open
    // (Forza) looks in the books exactly like one whose settlement was altered, so it is a
    // warning that names it.
    void agreed(const WalkedKey &key)
    {
        const Sums &sums = m_sums;
        const double settled =
            sums.settledEuro + (m_euroRate > 0 ? sums.settledLire / m_euroRate : 0.0);
        if (cents(sums.total) != cents(sums.columns))
            agreement.error(ofRegistration(key.desk, key.number, key.day(),
                                           QStringLiteral("totale %1, righe di colonna %2")
                                               .arg(amount(sums.total), amount(sums.columns))));
        if (cents(sums.owed - settled) != 0)
            agreement.warning(ofRegistration(
                key.desk, key.number, key.day(),
                QStringLiteral("non quadrata: righe di colonna %1, regolato %2 (squadratura "
                               "forzata dall'operatore, o righe alterate)")
                    .arg(amount(sums.owed), amount(settled))));
    }

    // The cheques a registration lists (Assegni) are those its drawer counts (Finanziario): the
    // closing puts the list on the bank deposit and counts the drawer, so a difference shows
    // there as cheques settled without their list or listed without being settled.
    void chequesListed(const WalkedKey &key)
    {
        const Sums &sums = m_sums;
        if (cents(sums.listedEuro) != cents(sums.drawerEuro) ||
            qRound64(sums.listedLire) != qRound64(sums.drawerLire))
            cheques.error(ofRegistration(
                key.desk, key.number, key.day(),
                QStringLiteral("assegni in distinta %1 Euro e %2 Lire, assegni del regolato %3 "
                               "Euro e %4 Lire")
                    .arg(amount(sums.listedEuro))
                    .arg(qRound64(sums.listedLire))
                    .arg(amount(sums.drawerEuro))
                    .arg(qRound64(sums.drawerLire))));
    }

    const QList<int> m_desks;
    const double m_euroRate;
    const QByteArray m_policy;
    const QByteArray m_bill;
    int m_total, m_in, m_out, m_columnPolicy, m_columnBill, m_cashEuro, m_chequeEuro, m_cashLire,
        m_chequeLire, m_listedEuro, m_listedLire;
    Sums m_sums;
    std::map<int, Numbers> m_numbers; // by desk
};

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
    error(ofRegistration(desk, number, date, what));
}

void BooksCheck::report(const Findings &found)
{
    m_errors += found.errors;
    m_warnings += found.warnings;
    for (const QString &line : found.lines)
        m_out << line << Qt::endl;
}

bool BooksCheck::run()
{
    const AliasSettings &books = Database::of(FondoDat).settings();
    m_out << QStringLiteral("Archivio FondoDat: %1").arg(books.where()) << Qt::endl;
    // Every table at one moment of the books, while the desks go on posting: a registration
    // committed meanwhile is either wholly in what is read or not at all.
    const ReadSnapshot snapshot(FondoDat);
    // SQLite's own check reads the whole file on a connection of its own, beside the walk.
    std::future<QStringList> sqliteIntegrity;
    if (Database::of(FondoDat).driver() == Driver::Sqlite)
        sqliteIntegrity =
            std::async(std::launch::async, sqliteIntegrityProblems, books.sqliteFile());
    else
        checkPostgresEngine();
    const QList<int> desks = suite::agencyDesks();
    // The registrations' tables and seals read once for every part below.
    RegistrationFigures figures(
        desks,
        readRow(QStringLiteral("SELECT ValoreEuro FROM IntestazioneAgenzia")).value(0).toDouble());
    m_seals = posting::verifyBooksSeals(desks, figures, [&](int desk, int done) {
        if (m_progress)
            *m_progress
                << QStringLiteral("cassa %1: %2 registrazioni controllate").arg(desk).arg(done)
                << Qt::endl;
    });
    figures.finish();
    if (sqliteIntegrity.valid()) {
        section(QStringLiteral("integrità del file SQLite (PRAGMA integrity_check)"));
        for (const QString &line : sqliteIntegrity.get())
            error(QStringLiteral("SQLite: %1").arg(line));
    }
    section(QStringLiteral("numeri delle registrazioni unici e senza salti per cassa, contatore "
                           "non inferiore al numero più alto"));
    for (int desk : desks) {
        report(figures.numbers[desk]);
        checkCounter(desk, figures.highest(desk));
    }
    section(QStringLiteral("nessuna riga senza la sua registrazione (%1)")
                .arg(posting::sealedTableNames().mid(1).join(QStringLiteral(", "))));
    for (const Findings &table : figures.orphans)
        report(table);
    section(QStringLiteral("totale di ogni registrazione uguale alle sue righe di colonna (righe "
                           "di compensazione escluse), regolamento in quadratura"));
    report(figures.agreement);
    section(QStringLiteral("assegni di ogni registrazione uguali agli assegni del suo regolato, "
                           "in Euro e in Lire"));
    report(figures.cheques);
    section(QStringLiteral("carte di ogni registrazione uguali a quanto va sul conto dei suoi "
                           "terminali, di ogni carta solo le ultime quattro cifre"));
    checkCards();
    section(QStringLiteral("catena dei sigilli di ogni cassa (ogni sigillo ricalcolato)"));
    for (int desk : desks)
        reportSeals(desk);
    section(QStringLiteral("catena dei sigilli delle chiusure registrate di ogni cassa"));
    std::map<int, QList<int>> closingsSealedLater;
    for (int desk : desks) {
        const closedesk::ClosingSealCheck closings = closedesk::verifyClosingSeals(desk);
        for (const closedesk::ClosingSealFault &fault : closings.faults)
            error(QStringLiteral("cassa %1 chiusura n. %2: %3")
                      .arg(fault.desk)
                      .arg(fault.number)
                      .arg(fault.what));
        closingsSealedLater[desk] = closingsResealed(desk, closings.sealedLater);
        checkClosingsVouched(desk);
    }
    section(QStringLiteral("chiusure registrate confrontate con i libri: registrazioni coperte, "
                           "importi attesi, testa della catena dei sigilli"));
    for (int desk : desks)
        checkClosings(desk);
    checkPeriodClosings(desks);
    section(QStringLiteral("sigilli fatti dopo (\"deskadmin seal\"): garantiscono le righe solo "
                           "da quando furono sigillate"));
    for (int desk : desks) {
        sealedLater(desk, QStringLiteral("registrazioni"), m_seals[desk].sealedLater);
        sealedLater(desk, QStringLiteral("chiusure"), closingsSealedLater[desk]);
    }
    if (!m_head.isEmpty())
        checkHead();
    if (!m_against.isEmpty())
        checkAgainst();
    for (const BooksCheckPart &part : postgresBooksChecks()) {
        section(part.what);
        for (const QString &fault : part.errors)
            error(fault);
    }
    m_out << changesSummary() << Qt::endl;
    if (m_errors == 0)
        m_out << QStringLiteral("Esito: l'archivio è integro");
    else
        m_out << QStringLiteral("Esito: %1 errori").arg(m_errors);
    if (m_warnings > 0)
        m_out << QStringLiteral(", %1 avvisi").arg(m_warnings);
    m_out << Qt::endl;
    return m_errors == 0;
}

// amcheck verifies the B-tree indexes when the administrator installed it in the database;
// otherwise every table is read whole, which finds pages the server cannot read.
void BooksCheck::checkPostgresEngine()
{
    const bool amcheck =
        !readRow(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'amcheck'")).isEmpty();
    if (amcheck) {
        section(QStringLiteral("integrità degli indici PostgreSQL (amcheck, bt_index_check)"));
        read(QStringLiteral(
                 "SELECT c.relname, bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid "
                 "= i.indexrelid JOIN pg_am a ON a.oid = c.relam WHERE a.amname = 'btree' AND "
                 "c.relnamespace = current_schema()::regnamespace"),
             {}, [](const QVariantList &) {});
    } else {
        section(QStringLiteral("integrità: lettura completa di ogni tabella PostgreSQL "
                               "(amcheck non installato nel database: indici non verificati)"));
    }
    for (const TableDef &def : Schema::sharedTables())
        if (Database::of(FondoDat).tableExists(def.name))
            readRow(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.name));
}

// Every number the counter of the desk gave is in the books, and no more.
void BooksCheck::checkCounter(int desk, int highest)
{
    const QVariantList counter =
        readRow(QStringLiteral("SELECT NumRegCassa%1 FROM IntestazioneAgenzia").arg(desk));
    if (counter.isEmpty()) {
        error(QStringLiteral("manca il record dell'agenzia (IntestazioneAgenzia)"));
        return;
    }
    const int taken = counter[0].toInt();
    if (taken < highest)
        error(QStringLiteral("cassa %1: contatore delle registrazioni a %2, inferiore al numero "
                             "più alto registrato (%3)")
                  .arg(desk)
                  .arg(taken)
                  .arg(highest));
    // Every number the counter gave is in the books: one ahead tells of the last registrations
    // deleted, seals and all.
    else if (taken > highest)
        error(QStringLiteral("cassa %1: contatore delle registrazioni a %2, oltre il numero più "
                             "alto registrato (%3): le registrazioni dopo il n. %3 mancano dai "
                             "libri")
                  .arg(desk)
                  .arg(taken)
                  .arg(highest));
}

// A recorded closing's chain head that the books no longer lead to.
QString BooksCheck::headLost(int lastRegistration, const QString &headSeal)
{
    return QStringLiteral("la catena dei sigilli non porta più alla testa registrata con la "
                          "chiusura (n. %1, sigillo %2): registrazioni cancellate, cambiate o "
                          "sigillate di nuovo")
        .arg(lastRegistration, 5, 10, QLatin1Char('0'))
        .arg(headSeal.left(posting::ShortSealDigits));
}

// The card payments a registration lists (PagamentiCarta) are what its terminals' rows
// (Finanziario, card reason) carry onto their accounts; and of each card only its last four
// digits are kept. Read from the card rows alone: a registration without cards costs nothing.
void BooksCheck::checkCards()
{
    struct Cards
    {
        double listed = 0.0;
        double onAccounts = 0.0;
    };
    std::map<std::tuple<int, int, QDate>, Cards> registrations;
    const auto key = [](const QVariantList &row) {
        return std::tuple(row[0].toInt(), row[1].toInt(), storedDate(row[2]));
    };
    read(QStringLiteral("SELECT Cassa, NumeroRegistrazione, DataRegistrazione, Riga, UltimeCifre, "
                        "Importo FROM PagamentiCarta ORDER BY Cassa, NumeroRegistrazione, "
                        "DataRegistrazione, Riga"),
         {}, [&](const QVariantList &row) {
             registrations[key(row)].listed += row[5].toDouble();
             if (!posting::isLastDigits(row[4].toString()))
                 error(row[0].toInt(), row[1].toInt(), storedDate(row[2]),
                       QStringLiteral("la carta della riga %1 non ha le sole ultime quattro cifre "
                                      "(%2 cifre)")
                           .arg(row[3].toInt())
                           .arg(row[4].toString().size()));
         });
    read(QStringLiteral("SELECT Cassa, NumeroRegistrazione, DataRegistrazione, ContanteEuro FROM "
                        "Finanziario WHERE CausaleMastrino = ? AND ABICAB <> ?"),
         {posting::CardSettlementReason, posting::DrawerAbiCab},
         [&](const QVariantList &row) { registrations[key(row)].onAccounts += row[3].toDouble(); });
    for (const auto &[registration, cards] : registrations)
        if (cents(cards.listed) != cents(cards.onAccounts))
            error(std::get<0>(registration), std::get<1>(registration), std::get<2>(registration),
                  QStringLiteral("carte in elenco %1 Euro, carte sul conto dei terminali %2 Euro")
                      .arg(amount(cards.listed), amount(cards.onAccounts)));
}

void BooksCheck::reportSeals(int desk)
{
    const posting::SealCheck &check = m_seals[desk];
    for (const posting::SealFault &fault : check.faults)
        if (fault.number < -posting::PeriodClosingLinks) // a month's or year's closing's link
            error(QStringLiteral("cassa %1 chiusura di periodo n. %2: %3")
                      .arg(fault.desk)
                      .arg(-fault.number - posting::PeriodClosingLinks)
                      .arg(fault.what));
        else if (fault.number < 0) // the link a recorded closing left
            error(QStringLiteral("cassa %1 chiusura n. %2 del %3: %4")
                      .arg(fault.desk)
                      .arg(-fault.number)
                      .arg(fault.date.toString(QStringLiteral("dd/MM/yyyy")), fault.what));
        else
            error(fault.desk, fault.number, fault.date, fault.what);
}

namespace {

QString figure(const closedesk::CountComparison::Line &line)
{
    using Unit = closedesk::CountComparison::Unit;
    switch (line.unit) {
    case Unit::Cents:
        return closedesk::formatAmount(double(line.expected) / 100);
    case Unit::Lire:
        return QString::number(line.expected);
    case Unit::Pieces:
        break;
    }
    return QString::number(line.expected);
}

} // namespace

// A recorded closing is never changed, and neither are the registrations it covered: recomputed
// from the books up to its last registration, it must cover the same ones with the same expected
// figures, and the desk's chain must still lead to the head it recorded.
void BooksCheck::checkClosings(int desk)
{
    using closedesk::CountComparison;
    for (const closedesk::RecordedClosing &recorded : closedesk::RecordedClosing::list(desk)) {
        const QString which = QStringLiteral("cassa %1 chiusura n. %2 del %3: ")
                                  .arg(desk)
                                  .arg(recorded.number)
                                  .arg(day(recorded.date));
        const closedesk::DayClosing books =
            closedesk::DayClosing::read(desk, recorded.date, recorded.lastRegistration);
        if (books.firstNumber() != recorded.firstRegistration ||
            books.lastNumber() != recorded.lastRegistration)
            error(which + QStringLiteral("copriva le registrazioni dal n. %1 al n. %2, i libri "
                                         "ne hanno dal n. %3 al n. %4")
                              .arg(recorded.firstRegistration)
                              .arg(recorded.lastRegistration)
                              .arg(books.firstNumber())
                              .arg(books.lastNumber()));
        const CountComparison now = CountComparison::of(books, closedesk::DrawerCount());
        const QList<const CountComparison::Line *> was = recorded.comparison.lines();
        const QList<const CountComparison::Line *> is = now.lines();
        for (int i = 0; i < was.size() && i < is.size(); ++i)
            if (was[i]->expected != is[i]->expected)
                error(which + QStringLiteral("%1: attesi %2 quando fu registrata, %3 nei libri")
                                  .arg(was[i]->caption, figure(*was[i]), figure(*is[i])));
        if (recorded.headSeal.isEmpty())
            continue;
        const posting::ChainHead head =
            posting::headAfter(desk, recorded.lastRegistration, recorded.date);
        if (head.seal != recorded.headSeal)
            error(which + headLost(recorded.lastRegistration, recorded.headSeal));
    }
}

// The registrations' chain holds a link for every closing recorded since closings left one
// (sealClosingTaken): the closings must reach the highest it vouches for, else the last ones were
// deleted together with their seals, which their own chain cannot show.
void BooksCheck::checkClosingsVouched(int desk)
{
    const int vouched = m_seals[desk].highestClosing;
    if (vouched == 0)
        return;
    const int highest =
        Database::of(FondoDat)
            .readRow(QStringLiteral(
                         "SELECT COALESCE(MAX(NumeroChiusura), 0) FROM Chiusure WHERE Cassa = ?"),
                     {desk})
            .value(0)
            .toInt();
    if (highest < vouched)
        error(QStringLiteral("cassa %1: la catena dei sigilli delle registrazioni attesta la "
                             "chiusura n. %2, le chiusure registrate arrivano al n. %3: le "
                             "chiusure dopo il n. %3 sono state cancellate con i loro sigilli")
                  .arg(desk)
                  .arg(vouched)
                  .arg(highest));
}

// A closing is sealed later only when it was recorded before closings were sealed, and then its
// registrations were sealed later too: one sealed later over registrations sealed as they were
// posted had its seal removed and made again. Returns the closings rightly sealed later.
QList<int> BooksCheck::closingsResealed(int desk, const QList<int> &sealedLater)
{
    QList<int> rightly;
    for (int number : sealedLater) {
        const std::optional<closedesk::RecordedClosing> recorded =
            closedesk::RecordedClosing::read(desk, number);
        if (!recorded || recorded->lastRegistration == 0 ||
            m_seals[desk].sealedLater.contains(recorded->lastRegistration)) {
            rightly << number;
            continue;
        }
        error(QStringLiteral("cassa %1 chiusura n. %2: sigillata dopo (\"deskadmin seal\") "
                             "mentre la registrazione n. %3 che copre fu sigillata alla "
                             "registrazione: il sigillo della chiusura fu tolto e rifatto")
                  .arg(desk)
                  .arg(number)
                  .arg(recorded->lastRegistration));
    }
    return rightly;
}

namespace {

// "1-3, 7, 9-12": numbers in order, runs joined.
QString runsOf(QList<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    constexpr int Named = 10;
    QStringList runs;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype end = i;
        while (end + 1 < numbers.size() && numbers[end + 1] <= numbers[end] + 1)
            ++end;
        if (runs.size() == Named) {
            runs << QStringLiteral("...");
            break;
        }
        runs << (numbers[end] == numbers[i]
                     ? QString::number(numbers[i])
                     : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[end]));
        i = end + 1;
    }
    return runs.join(QLatin1String(", "));
}

} // namespace

void BooksCheck::sealedLater(int desk, const QString &what, QList<int> numbers)
{
    if (numbers.isEmpty())
        return;
    ++m_warnings;
    m_out << QStringLiteral("  AVVISO cassa %1: %2 %3 sigillate dopo (\"deskadmin seal\"), "
                            "non alla registrazione: n. %4")
                 .arg(desk)
                 .arg(numbers.size())
                 .arg(what, runsOf(numbers))
          << Qt::endl;
}

// A head printed on a closing's pages: the books lead to it when the desk's chain still holds
// the link with that seal for that registration, and nothing is wrong with it or before it.
void BooksCheck::checkHead()
{
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d+)/)?(\\d+):([0-9a-fA-F]{6,64})$"));
    const QRegularExpressionMatch given = form.match(m_head.trimmed());
    const int desk =
        given.hasMatch() && !given.captured(1).isEmpty() ? given.captured(1).toInt() : m_headDesk;
    section(QStringLiteral("i libri portano alla testa della catena %1").arg(m_head));
    if (!given.hasMatch() || !m_seals.count(desk)) {
        error(QStringLiteral("testa \"%1\" non valida: si indica come N:SIGILLO con --desk, o "
                             "CASSA/N:SIGILLO, come la stampa la chiusura")
                  .arg(m_head));
        return;
    }
    const int number = given.captured(2).toInt();
    const QString hash = given.captured(3).toLower();
    int sequence = 0;
    QDate date;
    read(QStringLiteral("SELECT Progressivo, DataRegistrazione, Sigillo FROM "
                        "SigilliRegistrazioni WHERE Cassa = ? AND NumeroRegistrazione = ? ORDER "
                        "BY Progressivo"),
         {desk, number}, [&](const QVariantList &row) {
             if (row[2].toString().startsWith(hash)) {
                 sequence = row[0].toInt();
                 date = storedDate(row[1]);
             }
         });
    if (sequence == 0) {
        error(QStringLiteral("cassa %1: i libri non portano più alla testa n. %2, sigillo %3: "
                             "la registrazione n. %2 o una che la precede è stata cambiata, "
                             "cancellata o sigillata di nuovo")
                  .arg(desk)
                  .arg(number)
                  .arg(hash));
        return;
    }
    int before = 0;
    for (const posting::SealFault &fault : m_seals[desk].faults)
        if ((fault.sequence > 0 && fault.sequence <= sequence) ||
            (fault.sequence == 0 && fault.number > 0 && fault.number <= number))
            ++before;
    if (before > 0)
        error(QStringLiteral("cassa %1: la testa n. %2, sigillo %3 è nei libri, ma %4 errori "
                             "dei sigilli sopra sono di registrazioni fino a essa")
                  .arg(desk)
                  .arg(number)
                  .arg(hash)
                  .arg(before));
    else
        m_out << QStringLiteral("  cassa %1: i libri portano alla testa n. %2 del %3, sigillo %4 "
                                "(sigillo n. %5 della catena)")
                     .arg(desk)
                     .arg(number)
                     .arg(day(date), hash)
                     .arg(sequence)
              << Qt::endl;
}

namespace {

// One link of a desk's chain as a copy of the books holds it.
struct CopiedLink
{
    int desk = 0;
    int sequence = 0;
    int number = 0;
    QString date; // ISO
    QString seal;
};

bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

QList<CopiedLink> sqliteCopyLinks(const QString &path)
{
    QList<CopiedLink> links;
    try {
        SeparateConnection::withSqliteFile(
            path,
            [&](SeparateConnection &copy) {
                for (const QVariantList &row : copy.rows(QStringLiteral(
                         "SELECT Cassa, Progressivo, NumeroRegistrazione, DataRegistrazione, "
                         "Sigillo FROM SigilliRegistrazioni ORDER BY Cassa, Progressivo")))
                    links << CopiedLink{row[0].toInt(), row[1].toInt(), row[2].toInt(),
                                        row[3].toString(), row[4].toString()};
            },
            true);
    } catch (const StoreError &e) {
        throw StoreError(
            QStringLiteral("La copia %1 non si legge come archivio SQLite con i sigilli: %2")
                .arg(path, e.message()));
    }
    return links;
}

// A dump of PostgreSQL books as deskadmin backup writes it: the seals' rows as pg_restore gives
// them back in COPY text, read without a database to restore them into.
QList<CopiedLink> dumpCopyLinks(const QString &path)
{
    QProcess restore;
    restore.start(QStringLiteral("pg_restore"),
                  {QStringLiteral("--data-only"), QStringLiteral("--table=sigilliregistrazioni"),
                   QStringLiteral("--file=-"), path});
    if (!restore.waitForFinished(-1) || restore.exitCode() != 0)
        throw StoreError(
            QStringLiteral("La copia %1 non si legge né come archivio SQLite né come "
                           "copia di PostgreSQL (pg_restore): %2")
                .arg(path, QString::fromLocal8Bit(restore.readAllStandardError()).trimmed()));
    const QList<QByteArray> lines = restore.readAllStandardOutput().split('\n');
    QList<CopiedLink> links;
    QStringList columns;
    bool rows = false; // between the COPY line and its end mark
    for (const QByteArray &line : lines) {
        if (line.startsWith("COPY ")) {
            const qsizetype open = line.indexOf('('), close = line.indexOf(')');
            for (const QByteArray &column : line.mid(open + 1, close - open - 1).split(','))
                columns << QString::fromUtf8(column.trimmed()).toLower();
            rows = true;
            continue;
        }
        if (line == "\\.")
            rows = false;
        if (!rows)
            continue;
        const QList<QByteArray> values = line.split('\t');
        const auto value = [&](const char *name) {
            return QString::fromUtf8(values.value(columns.indexOf(QLatin1String(name))));
        };
        links << CopiedLink{value("cassa").toInt(), value("progressivo").toInt(),
                            value("numeroregistrazione").toInt(), value("dataregistrazione"),
                            value("sigillo")};
    }
    std::sort(links.begin(), links.end(), [](const CopiedLink &a, const CopiedLink &b) {
        return std::pair(a.desk, a.sequence) < std::pair(b.desk, b.sequence);
    });
    return links;
}

} // namespace

// An earlier copy of the books: every seal it holds is still in the books, at the same place of
// the same desk's chain, for the same registration, unchanged. A registration changed and its
// chain computed again from there shows at the first link that differs.
void BooksCheck::checkAgainst()
{
    section(
        QStringLiteral("la catena di ogni cassa prosegue quella della copia %1").arg(m_against));
    const QList<CopiedLink> copied =
        isSqliteFile(m_against) ? sqliteCopyLinks(m_against) : dumpCopyLinks(m_against);
    Database &db = Database::of(FondoDat);
    for (qsizetype first = 0; first < copied.size();) {
        const int desk = copied[first].desk;
        qsizetype end = first;
        while (end < copied.size() && copied[end].desk == desk)
            ++end;
        RowStream books(db,
                        QStringLiteral("SELECT Progressivo, NumeroRegistrazione, "
                                       "DataRegistrazione, Sigillo FROM SigilliRegistrazioni "
                                       "WHERE Cassa = ? ORDER BY Progressivo"),
                        {desk}, QStringLiteral("Lettura dei sigilli"));
        qsizetype i = first;
        for (; i < end; ++i) {
            const CopiedLink &link = copied[i];
            const bool there = books.next();
            const QDate date = QDate::fromString(link.date, Qt::ISODate);
            if (!there || books.value(0).toInt() != link.sequence) {
                error(desk, link.number, date,
                      QStringLiteral("il sigillo n. %1 della catena, nella copia, manca dai "
                                     "libri (registrazioni o sigilli cancellati dopo la copia)")
                          .arg(link.sequence));
                break;
            }
            if (books.value(1).toInt() != link.number || storedDate(books.value(2)) != date ||
                books.value(3).toString() != link.seal) {
                error(desk, link.number, date,
                      QStringLiteral("primo sigillo che differisce dalla copia (n. %1 della "
                                     "catena): la registrazione è stata cambiata, cancellata o "
                                     "sigillata di nuovo dopo la copia")
                          .arg(link.sequence));
                break;
            }
        }
        if (i == end)
            m_out << QStringLiteral("  cassa %1: i %2 sigilli della copia sono nei libri, "
                                    "invariati")
                         .arg(desk)
                         .arg(end - first)
                  << Qt::endl;
        first = end;
    }
}

int BooksCheck::command(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int desk = 0;
    QString head, against;
    for (int i = 1; i < args.size(); ++i) {
        const QString &option = args[i];
        const bool valued = i + 1 < args.size();
        if (option == QLatin1String("--desk") && valued)
            desk = args[++i].toInt();
        else if (option == QLatin1String("--head") && valued)
            head = args[++i];
        else if (option == QLatin1String("--against") && valued)
            against = args[++i];
        else {
            err << QStringLiteral("uso: deskadmin check [--desk N] [--head [CASSA/]N:SIGILLO] "
                                  "[--against COPIA]")
                << Qt::endl;
            return 2;
        }
    }
    BooksCheck check(out, &err);
    if (!head.isEmpty())
        check.setHead(desk, head);
    if (!against.isEmpty())
        check.setAgainst(against);
    return check.run() ? 0 : 1;
}

} // namespace desk::admin
