#include "RegistrationPosting.h"

#include "CashLimits.h"
#include "PostingRules.h"
#include "RegistrationCheck.h"
#include "RegistrationSeal.h"
#include "Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/RegistrationKey.h"
#include "runtime/suite/Values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace desk::posting {

using store::FondoDat;
using store::Table;
using suite::RegistrationKey;

namespace {

// A date never typed is stored empty.
QVariant dateOrEmpty(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The insert of every field of a table, in its order; made once, as the layouts never change.
const QString &insertSql(const store::TableDef &def)
{
    static std::map<const store::TableDef *, QString> made;
    QString &sql = made[&def];
    if (sql.isEmpty()) {
        QStringList names, marks;
        for (const store::FieldDef &field : def.fields) {
            names << field.name;
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(def.name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    return sql;
}

// How the rows reach the books: a kept insert each, inside the caller's transaction; or gathered
// for one call of the books' posting function, which takes the number (PostgreSQL).
enum class Writing { Statements, OneCall };

// One table of the books written from the registration's values: every field bound, in the
// table's order, so nothing is read back; each row's seal line is made from the same stored
// values.
class BooksTable
{
public:
    BooksTable(const QString &name, Writing writing)
        : m_db(store::Database::of(FondoDat)), m_def(*store::Schema::find(name)),
          m_row(m_def.fields.size()), m_writing(writing)
    {
        m_db.requireTable(m_def.name);
        m_what = QStringLiteral("INSERT ") + m_def.name;
    }

    const QString &name() const { return m_def.name; }

    // A new row under the registration's key, every other field empty.
    void start(const RegistrationKey &key)
    {
        m_row.fill(QVariant());
        set("Cassa", key.desk);
        set("NumeroRegistrazione", key.number);
        set("DataRegistrazione", key.date);
    }
    // A text longer than its field is cut to it; an empty one is stored empty (NULL).
    void set(const char *field, const QVariant &value) { setAt(literalIndex(field), value); }
    void set(const QString &field, const QVariant &value) { setAt(m_def.indexOf(field), value); }
    void setAt(int i, const QVariant &value)
    {
        const store::FieldDef &def = m_def.fields[i];
        if (def.type == store::FieldType::Text && def.size > 0)
            m_row[i] = m_db.toStored(def, value.toString().left(def.size));
        else
            m_row[i] = m_db.toStored(def, value);
    }
    void write()
    {
        if (m_writing == Writing::OneCall) {
            gather();
            return;
        }
        m_db.write(insertSql(m_def), m_row, m_what);
        m_sealedText += sealedLine(m_def, m_row);
    }
    // The seal lines of the rows written, in their order.
    const QString &sealedText() const { return m_sealedText; }

    // The rows gathered for the posting function, in their order, and their seal lines past the
    // key, each as [table, line].
    const QJsonArray &gatheredRows() const { return m_gatheredRows; }
    const QJsonArray &gatheredSealLines() const { return m_gatheredSealLines; }

private:
    // The field a name written in the code names: looked up once for every posting.
    int literalIndex(const char *field) const
    {
        thread_local std::map<std::pair<const store::TableDef *, const char *>, int> known;
        const auto found = known.find({&m_def, field});
        if (found != known.end())
            return found->second;
        const int i = m_def.indexOf(QString::fromLatin1(field));
        known.emplace(std::make_pair(&m_def, field), i);
        return i;
    }
    // Every field but the key, which the function adds once it has the number.
    void gather()
    {
        m_gatheredRows.append(store::storedRowJson(m_def, m_row, 3));
        m_gatheredSealLines.append(QJsonArray{m_def.name, sealedLineAfterKey(m_def, m_row)});
    }

    store::Database &m_db;
    const store::TableDef &m_def;
    QVariantList m_row; // stored values, in the table's field order
    const Writing m_writing;
    QString m_what; // what a refusal names
    QString m_sealedText;
    QJsonArray m_gatheredRows;
    QJsonArray m_gatheredSealLines;
};

// The shared tables of one posting, each row written at once under the key.
class BooksWriter
{
public:
    // Every table of the books must be there, whatever this registration writes: books missing
    // one are refused before a row is written.
    BooksWriter(const RegistrationKey &key, Writing writing)
        : m_key(key), m_writing(writing), m_movimenti(QStringLiteral("Movimenti"), writing),
          m_colonne(QStringLiteral("Colonne"), writing),
          m_titoli(QStringLiteral("Titoli"), writing),
          m_finanziario(QStringLiteral("Finanziario"), writing),
          m_assegni(QStringLiteral("Assegni"), writing),
          m_cards(QStringLiteral("PagamentiCarta"), writing)
    {
    }

    // reversing: the header of a reversal (Storno).
    void header(const Registration &r, bool reversing = false);
    void columnRow(const ColumnRow &row);
    // The bill's Titoli row; its column rows come before it.
    void bill(const PremiumBill &bill, const QString &payer, const QDate &collectionDate,
              const QString &r23 = QString());
    void settlement(const Settlement &settlement);
    // A reversal's parts beyond its registration: the bills written again, the ledger entries
    // mirrored, and the original marked Stornato, only where it is still not.
    void returnedBill(const BillRow &bill);
    void ledgerEntry(const LedgerEntry &entry);
    void markReversed(const BooksRegistration &original);

    // The text of every sealed row written: table by table in the seal's order, each table's
    // rows in the order written.
    QByteArray sealedText() const
    {
        QString text;
        for (const BooksTable *table : tables())
            text += table->sealedText();
        return text.toUtf8();
    }
    // Writes the gathered rows by one call of a function of the books (the posting, which takes
    // the number when asked; the reversal, given the number of its original), which takes the
    // desk's working date and seals them; more: the function's arguments past the seal's lines.
    // Returns the function's values: the number and date, then those the function adds.
    QVariantList callFunction(const char *function, const QVariant &takeNumberOrOriginal,
                              const QVariantList &more = {});
    // The text the function seals the gathered rows with, given the number and the date they
    // took.
    std::function<QByteArray(int, const QDate &)> gatheredSealedText() const;

private:
    // The seal lines of every row gathered, in the seal's order.
    QJsonArray gatheredSealLines() const;

    const RegistrationKey m_key;
    const Writing m_writing;
    // In the seal's order.
    std::array<const BooksTable *, 6> tables() const
    {
        return {&m_movimenti, &m_colonne, &m_titoli, &m_finanziario, &m_assegni, &m_cards};
    }
    // The card rows, then each terminal's total onto its account.
    void cards(const QList<CardPayment> &cards);

    BooksTable m_movimenti;
    BooksTable m_colonne;
    BooksTable m_titoli;
    BooksTable m_finanziario;
    BooksTable m_assegni;
    BooksTable m_cards;
    // Made by the first ledger entry: a registration without any needs no ledger.
    std::optional<Table> m_coge;
    // The ledger entries gathered for the reversal's function; not sealed.
    std::optional<BooksTable> m_ledger;
};

void BooksWriter::header(const Registration &r, bool reversing)
{
    m_movimenti.start(m_key);
    m_movimenti.set("Agente", r.agent);
    m_movimenti.set("Zona", r.zone);
    m_movimenti.set("CausaleMastrino", r.reason);
    m_movimenti.set("CausaleC", r.cogeReason);
    m_movimenti.set("ImpR", r.withholdingAmount);
    m_movimenti.set("AliR", r.withholdingRate);
    m_movimenti.set("DescrizioneOperazione", r.description);
    m_movimenti.set("TotaleOperazione", r.total);
    m_movimenti.set("DataOperazione", QDate::currentDate());
    m_movimenti.set("OraOperazione", QTime::currentTime());
    m_movimenti.set("Storno", reversing);
    m_movimenti.set("Stornato", false);
    m_movimenti.write();
}

void BooksWriter::columnRow(const ColumnRow &row)
{
    m_colonne.start(m_key);
    m_colonne.set("Colonna", row.column);
    m_colonne.set("Polizza", row.policy);
    m_colonne.set("Quietanza", row.bill);
    m_colonne.set("DescrizioneOperazione", row.description);
    m_colonne.set("ColonnaEntrata", row.entry);
    m_colonne.set("ColonnaUscita", row.exit);
    m_colonne.set("Spef", row.spef);
    m_colonne.set("CausaleMastrino", row.reason);
    m_colonne.write();
}

void BooksWriter::bill(const PremiumBill &bill, const QString &payer, const QDate &collectionDate,
                       const QString &r23)
{
    m_titoli.start(m_key);
    m_titoli.set("Polizza", bill.policy);
    m_titoli.set("Quietanza", bill.bill);
    m_titoli.set("Ramo", bill.branch);
    m_titoli.set("Scadenza", dateOrEmpty(bill.due));
    m_titoli.set("Zona", bill.zone);
    m_titoli.set("DataIncasso", dateOrEmpty(collectionDate));
    m_titoli.set("Premio", bill.premium);
    m_titoli.set("Mora", bill.lateFee);
    m_titoli.set("NumeroIP", bill.ipNumber);
    m_titoli.set("Cognome", payer);
    m_titoli.set("Esito", bill.outcome);
    m_titoli.set("R23", r23);
    m_titoli.write();
}

void BooksWriter::settlement(const Settlement &settlement)
{
    const Drawer &drawer = settlement.drawer;
    if (!drawer.isEmpty()) {
        const QDate today = QDate::currentDate();
        m_finanziario.start(m_key);
        m_finanziario.set("ABICAB", DrawerAbiCab);
        m_finanziario.set("NumeroCC", QStringLiteral("00000000000000000000"));
        m_finanziario.set("Ragioneria", 1);
        m_finanziario.set("CausaleMastrino", m_key.reason);
        m_finanziario.set("DataValuta", today);
        m_finanziario.set("DataEC", today);
        m_finanziario.set("ContanteLire", drawer.cashLire);
        m_finanziario.set("ContanteEuro", drawer.cashEuro);
        m_finanziario.set("AssegnoLire", drawer.chequesLire);
        m_finanziario.set("AssegnoEuro", drawer.chequesEuro);
        m_finanziario.write();
    }
    // Every transfer is the agency's own cash (Ragioneria 1).
    for (const BankTransfer &transfer : settlement.transfers) {
        m_finanziario.start(m_key);
        m_finanziario.set("ABICAB", transfer.abiCab);
        m_finanziario.set("NumeroCC", transfer.account);
        m_finanziario.set("DataValuta", dateOrEmpty(transfer.valueDate));
        m_finanziario.set("DataEC", dateOrEmpty(transfer.statementDate));
        m_finanziario.set("Ragioneria", 1);
        m_finanziario.set("CausaleMastrino", m_key.reason);
        m_finanziario.set("ContanteEuro", transfer.amountEuro);
        for (const char *field : {"ContanteLire", "AssegnoLire", "AssegnoEuro"})
            m_finanziario.set(field, 0.0);
        m_finanziario.write();
    }
    for (const Cheque &cheque : settlement.cheques) {
        m_assegni.start(m_key);
        m_assegni.set("ABI", cheque.abi);
        m_assegni.set("CAB", cheque.cab);
        m_assegni.set("NumeroAssegno", cheque.number);
        m_assegni.set("TipoPagamento", cheque.paymentType);
        m_assegni.set("DataAssegno", dateOrEmpty(cheque.date));
        m_assegni.set("Banca", cheque.bank);
        m_assegni.set("Filiale", cheque.branch);
        m_assegni.set("ImportoLire", cheque.amountLire);
        m_assegni.set("ImportoEuro", cheque.amountEuro);
        m_assegni.set("FlagDistinta", QStringLiteral("0"));
        m_assegni.write();
    }
    cards(settlement.cards);
}

QVariantList BooksWriter::callFunction(const char *function, const QVariant &takeNumberOrOriginal,
                                       const QVariantList &more)
{
    QJsonObject rows;
    for (const BooksTable *table : tables())
        if (!table->gatheredRows().isEmpty())
            rows.insert(table->name().toLower(), table->gatheredRows());
    if (m_ledger)
        rows.insert(m_ledger->name().toLower(), m_ledger->gatheredRows());
    const auto json = [](const auto &value) {
        return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    };
    return store::callBooksFunction(
        store::Database::of(FondoDat), function,
        QVariantList{m_key.desk, takeNumberOrOriginal, json(rows), json(gatheredSealLines())} +
            more);
}

suite::PostingKey postingKeyOf(const QVariantList &values)
{
    return {values.value(0).toInt(), values.value(1).toDate()};
}

QJsonArray BooksWriter::gatheredSealLines() const
{
    QJsonArray lines;
    for (const BooksTable *table : tables())
        for (const QJsonValue &line : table->gatheredSealLines())
            lines.append(line);
    // A reversal's mirrored ledger entries come last, as the books' rows are read for the seal.
    if (m_ledger)
        for (const QJsonValue &line : m_ledger->gatheredSealLines())
            lines.append(line);
    return lines;
}

std::function<QByteArray(int, const QDate &)> BooksWriter::gatheredSealedText() const
{
    // As the function makes it: each row's table and key, then its line past the key.
    return [lines = gatheredSealLines(), desk = m_key.desk](int number, const QDate &date) {
        const QString key =
            QStringLiteral("|%1|%2|%3").arg(desk).arg(number).arg(store::isoDateText(date));
        QString text;
        for (const QJsonValue &line : lines)
            text += line[0].toString() + key + line[1].toString() + QLatin1Char('\n');
        return text.toUtf8();
    };
}

// A terminal's account, as the administrator keeps it: a terminal unknown refuses the posting.
BankTransfer terminalAccount(const QString &terminal)
{
    const QVariantList row = store::Database::of(FondoDat).readRow(
        QStringLiteral("SELECT ABI, CAB, NumeroCC FROM TerminaliPos WHERE Terminale = ?"),
        {terminal}, QStringLiteral("TerminaliPos"));
    if (row.isEmpty())
        throw RegistrationRefused(
            QStringLiteral("La registrazione non è stata scritta: il terminale %1 non è tra i "
                           "terminali POS dell'agenzia.")
                .arg(terminal));
    const QDate valued = nextWorkingDay(QDate::currentDate());
    return {row[0].toString() + row[1].toString(), row[2].toString(), valued, valued, 0.0};
}

void BooksWriter::cards(const QList<CardPayment> &cards)
{
    QList<BankTransfer> terminals; // in the order first used
    QStringList used;
    int line = 0;
    for (const CardPayment &card : cards) {
        m_cards.start(m_key);
        m_cards.set("Riga", ++line);
        m_cards.set("Circuito", card.circuit);
        m_cards.set("Terminale", card.terminal);
        m_cards.set("NumeroOperazione", card.operation);
        m_cards.set("CodiceAutorizzazione", card.approval);
        m_cards.set("UltimeCifre", card.lastDigits);
        m_cards.set("Importo", card.amountEuro);
        m_cards.write();
        const qsizetype at = used.indexOf(card.terminal);
        if (at >= 0) {
            terminals[at].amountEuro += card.amountEuro;
            continue;
        }
        used << card.terminal;
        terminals << terminalAccount(card.terminal);
        terminals.last().amountEuro = card.amountEuro;
    }
    // As a transfer is written, under the card reason so that the closing tells it apart.
    for (const BankTransfer &terminal : terminals) {
        m_finanziario.start(m_key);
        m_finanziario.set("ABICAB", terminal.abiCab);
        m_finanziario.set("NumeroCC", terminal.account);
        m_finanziario.set("DataValuta", terminal.valueDate);
        m_finanziario.set("DataEC", terminal.statementDate);
        m_finanziario.set("Ragioneria", 1);
        m_finanziario.set("CausaleMastrino", CardSettlementReason);
        m_finanziario.set("ContanteEuro", suite::roundAmount(terminal.amountEuro));
        for (const char *field : {"ContanteLire", "AssegnoLire", "AssegnoEuro"})
            m_finanziario.set(field, 0.0);
        m_finanziario.write();
    }
}

void BooksWriter::returnedBill(const BillRow &row)
{
    bill(row.bill, row.payer, row.collectionDate, row.r23);
}

void BooksWriter::ledgerEntry(const LedgerEntry &entry)
{
    if (m_writing == Writing::OneCall) {
        if (!m_ledger)
            m_ledger.emplace(QStringLiteral("Coge"), m_writing);
        m_ledger->start(m_key);
        for (auto field = entry.fields.cbegin(); field != entry.fields.cend(); ++field)
            m_ledger->set(field.key(), field.value());
        m_ledger->write();
        return;
    }
    if (!m_coge) {
        m_coge.emplace(FondoDat, QStringLiteral("Coge.DB"));
        m_coge->openForAppend();
    }
    m_coge->append();
    suite::setRegistrationKey(*m_coge, m_key);
    for (auto field = entry.fields.cbegin(); field != entry.fields.cend(); ++field)
        m_coge->setValue(field.key(), field.value());
    m_coge->post();
}

void BooksWriter::markReversed(const BooksRegistration &original)
{
    store::Database &db = store::Database::of(FondoDat);
    const auto stored = [&](store::FieldType type, const QVariant &value) {
        return db.toStored({QString(), type, 0}, value);
    };
    const int marked = db.write(
        QStringLiteral("UPDATE Movimenti SET Stornato = ? WHERE Cassa = ? AND NumeroRegistrazione "
                       "= ? AND DataRegistrazione = ? AND COALESCE(Stornato, ?) = ?"),
        {stored(store::FieldType::Logical, true), original.desk, original.number,
         stored(store::FieldType::Date, original.date), stored(store::FieldType::Logical, false),
         stored(store::FieldType::Logical, false)},
        QStringLiteral("UPDATE Movimenti"));
    if (marked != 1)
        throw store::StoreError(
            QStringLiteral("La registrazione n. %1 non è più nei movimenti.").arg(original.number));
}

// The registration's own rows, in the order the books keep them.
void writeRegistration(BooksWriter &books, const Registration &registration, bool reversing)
{
    books.header(registration, reversing);
    visitRows(
        registration, [&](const ColumnRow &row) { books.columnRow(row); },
        [&](const PremiumBill &bill, const PolicyPayment &policy) {
            books.bill(bill, policy.payer, registration.collectionDate);
        });
    books.settlement(registration.settlement);
}

PostedRegistration posted(const Registration &registration, const suite::PostingKey &key,
                          bool reversing)
{
    return {key.number, key.date, registration.total,
            !reversing && !registration.carryForward && key.number != registration.shownNumber};
}

// PostgreSQL books with the function: the whole posting (or reversal) in one statement.
bool postsInOneCall(const Registration &registration, const char *function)
{
    store::Database &db = store::Database::of(FondoDat);
    return db.functionExists(QLatin1String(function)) && suite::isDesk(registration.desk);
}

// A reversal's parts beyond its registration, written last under the same number.
void writeReturned(BooksWriter &books, const Reversal &reversal)
{
    for (const BillRow &bill : reversal.returnedBills)
        books.returnedBill(bill);
    for (const LedgerEntry &entry : reversal.ledgerEntries)
        books.ledgerEntry(entry);
}

// What a posting whose commit lost its answer looks for in the books: the desk's seal whose value
// is the seal of the rows as written under its number and date (the ones taken, when known; else
// a number not below the one shown, as the counter only grows, on the day shown or the desk's
// working day, should it have moved on meanwhile). The seal chains the desk's previous seal, so
// no other posting has it.
class WrittenSeal
{
public:
    WrittenSeal(const Registration &registration, std::optional<int> number,
                std::function<QByteArray(int, const QDate &)> sealedText,
                std::optional<QDate> date = std::nullopt)
        : m_desk(registration.desk), m_shownDate(registration.date),
          m_shownNumber(registration.shownNumber), m_number(number), m_date(date),
          m_sealedText(std::move(sealedText))
    {
    }

    // The number and date the books hold the registration under; none when they do not hold
    // it. The books are reached again first: a StoreError when they cannot be.
    std::optional<suite::PostingKey> find() const
    {
        store::Database::of(FondoDat).reachAgain();
        QList<QDate> days{m_date.value_or(m_shownDate)};
        if (!m_date && suite::workingDate(m_desk) != m_shownDate)
            days << suite::workingDate(m_desk);
        for (const QDate &day : days)
            if (const std::optional<int> number = findOn(day))
                return suite::PostingKey{*number, day};
        return std::nullopt;
    }

private:
    std::optional<int> findOn(const QDate &day) const
    {
        store::Query seals(FondoDat,
                           QStringLiteral("SELECT NumeroRegistrazione, Progressivo, "
                                          "SigilloPrecedente, Sigillo FROM SigilliRegistrazioni "
                                          "WHERE Cassa = :Cassa AND DataRegistrazione = :Data "
                                          "ORDER BY Progressivo DESC"));
        seals.bind(QStringLiteral("Cassa"), m_desk);
        seals.bind(QStringLiteral("Data"), day);
        for (seals.open(); seals.onRow(); seals.next()) {
            const int number = seals.integer(QStringLiteral("NumeroRegistrazione"));
            if (m_number ? number != *m_number : number < m_shownNumber)
                continue;
            // A posting's seal opens with its place in the chain, as it was written.
            const QByteArray text =
                sealHeader(seals.integer(QStringLiteral("Progressivo")), false) +
                m_sealedText(number, day);
            if (sealOf(seals.text(QStringLiteral("SigilloPrecedente")), text) ==
                seals.text(QStringLiteral("Sigillo")))
                return number;
        }
        return std::nullopt;
    }

    int m_desk;
    QDate m_shownDate;
    int m_shownNumber;
    std::optional<int> m_number;
    std::optional<QDate> m_date;
    std::function<QByteArray(int, const QDate &)> m_sealedText;
};

// A registration whose posting could not be told written or not, the books out of reach: the
// next posting of the same registration looks for it first, so a retry never writes it twice.
struct Unconfirmed
{
    Registration registration;
    WrittenSeal seal;
};
std::optional<Unconfirmed> s_unconfirmed;

// The commit of a posting lost its answer: the books are asked. Written, it is posted; not
// written, the operator is told so; out of reach, it stays unknown.
PostedRegistration afterLostCommit(const Registration &registration, bool reversing,
                                   const WrittenSeal &seal, const store::StoreError &lost)
{
    std::optional<suite::PostingKey> key;
    try {
        key = seal.find();
    } catch (const store::StoreError &) {
        if (!reversing) // a reversal retried finds the original reversed and is refused
            s_unconfirmed = Unconfirmed{registration, seal};
        throw lost;
    }
    if (!key)
        throw store::nothingWrittenError(QLatin1String(FondoDat));
    return posted(registration, *key, reversing);
}

// The registration left unknown by an earlier posting, when it is this one and the books hold
// it.
std::optional<PostedRegistration> postedEarlier(const Registration &registration)
{
    if (!s_unconfirmed)
        return std::nullopt;
    const Unconfirmed earlier = *std::exchange(s_unconfirmed, std::nullopt);
    // The number shown may have moved on meanwhile: the screen reads it again.
    Registration retried = registration;
    retried.shownNumber = earlier.registration.shownNumber;
    if (!(earlier.registration == retried))
        return std::nullopt;
    std::optional<suite::PostingKey> key;
    try {
        key = earlier.seal.find();
    } catch (const store::StoreError &) {
        s_unconfirmed = earlier;
        throw;
    }
    if (!key)
        return std::nullopt;
    return posted(earlier.registration, *key, false);
}

// A reversal through the books' function: the books locked first, the original checked against
// them under the lock, then the function takes the number and the day, writes, marks and seals.
PostedRegistration postReversalInOneCall(const Reversal &reversal)
{
    const Registration &registration = reversal.registration;
    BooksWriter books({registration.desk, 0, registration.date, registration.reason},
                      Writing::OneCall);
    suite::PostingKey taken;
    try {
        store::Transaction transaction(FondoDat);
        suite::lockAgencyRecord();
        // The day may have moved on since the original was read: a reversal stays on its day.
        checkReversible(reversal.original, registration.desk);
        checkUnchanged(reversal.original);
        writeRegistration(books, registration, true);
        writeReturned(books, reversal);
        taken = postingKeyOf(books.callFunction(store::ReversalFunction, reversal.original.number));
        transaction.commit();
    } catch (const store::StoreError &e) {
        if (e.kind() != store::StoreError::Kind::CommitUnknown)
            throw;
        const WrittenSeal seal(registration, taken.number, books.gatheredSealedText(), taken.date);
        return afterLostCommit(registration, true, seal, e);
    }
    return posted(registration, taken, true);
}

// The posting function's call, given the cash verdict the registration passed. The function
// writes nothing when the cash rules changed since they were read: the registration is judged
// again on the rules as they are now and posted when its verdict stands, refused when it does not
// (the operator was told another verdict, or none).
suite::PostingKey callPostingFunction(BooksWriter &books, const Registration &registration,
                                      CashVerdict cash)
{
    for (int attempt = 1;; ++attempt) {
        const QVariantList values = books.callFunction(
            store::PostingFunction, !registration.carryForward,
            {cash.rulesVersion.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                         : QVariant(cash.rulesVersion)});
        if (!values.value(2).toBool())
            return postingKeyOf(values);
        forgetCashRules();
        const CashVerdict now = checkCash(registration);
        if (now.message != cash.message)
            throw RegistrationRefused(
                QStringLiteral("La registrazione non è stata scritta: le regole del contante sono "
                               "cambiate nel frattempo.\n%1\nControllare la registrazione e "
                               "registrarla di nuovo.")
                    .arg(now.message));
        if (attempt == 3)
            throw store::StoreError(
                QStringLiteral("Le regole del contante vengono cambiate in questo momento: nulla "
                               "è stato scritto. Riprovare tra poco."),
                store::StoreError::Kind::RecordLocked);
        cash = now;
    }
}

// The one way a registration reaches the books. reversal: the parts a reversal writes beyond its
// registration, written last under the same number and checked first against the books. cash:
// the verdict on the registration's cash (not for a reversal).
PostedRegistration post(const Registration &registration, const Reversal *reversal = nullptr,
                        const CashVerdict &cash = {})
{
    if (reversal && postsInOneCall(registration, store::ReversalFunction))
        return postReversalInOneCall(*reversal);
    if (!reversal && postsInOneCall(registration, store::PostingFunction)) {
        BooksWriter books({registration.desk, 0, registration.date, registration.reason},
                          Writing::OneCall);
        writeRegistration(books, registration, false);
        try {
            return posted(registration, callPostingFunction(books, registration, cash), false);
        } catch (const store::StoreError &e) {
            if (e.kind() != store::StoreError::Kind::CommitUnknown)
                throw;
            const WrittenSeal seal(registration,
                                   registration.carryForward ? std::optional<int>(0) : std::nullopt,
                                   books.gatheredSealedText());
            return afterLostCommit(registration, false, seal, e);
        }
    }
    suite::PostingKey taken;
    QByteArray sealedText;
    try {
        store::Transaction transaction(FondoDat);
        taken = suite::takePostingKey(registration.desk, registration.carryForward);
        const int number = taken.number;
        const RegistrationKey key{registration.desk, number, taken.date, registration.reason};
        BooksWriter books(key, Writing::Statements);
        if (reversal) {
            // The day may have moved on since the original was read: a reversal stays on its day.
            checkReversible(reversal->original, registration.desk);
            checkUnchanged(reversal->original);
        }
        writeRegistration(books, registration, reversal != nullptr);
        if (reversal) {
            writeReturned(books, *reversal);
            books.markReversed(reversal->original);
        }
        sealedText = books.sealedText();
        // The ledger entries a reversal mirrors go through the ledger's cursor: read back.
        if (reversal && !reversal->ledgerEntries.isEmpty())
            sealedText += sealedRowsText(
                QStringLiteral("Coge"),
                QStringLiteral("Cassa = ? AND NumeroRegistrazione = ? AND DataRegistrazione = ?"),
                {registration.desk, number,
                 store::Database::of(FondoDat).toStored({QString(), store::FieldType::Date, 0},
                                                        taken.date)});
        sealWrittenRegistration({registration.desk, number, taken.date}, sealedText);
        transaction.commit();
    } catch (const store::StoreError &e) {
        if (e.kind() != store::StoreError::Kind::CommitUnknown)
            throw;
        const WrittenSeal seal(
            registration, taken.number, [sealedText](int, const QDate &) { return sealedText; },
            taken.date);
        return afterLostCommit(registration, reversal != nullptr, seal, e);
    }
    return posted(registration, taken, reversal != nullptr);
}

} // namespace

PostedRegistration postRegistration(const Registration &registration)
{
    checkAgreement(registration);
    if (const std::optional<PostedRegistration> earlier = postedEarlier(registration))
        return *earlier;
    const CashVerdict cash = checkCash(registration);
    return post(registration, nullptr, cash);
}

QString postedNotice(const Registration &registration, const PostedRegistration &posted)
{
    const int shown = posted.numberChanged ? registration.shownNumber : posted.number;
    return suite::postingNotice(store::formatNumber(shown, QStringLiteral("00000")), posted.number,
                                posted.total, registration.date, posted.date);
}

PostedRegistration postReversal(const Reversal &reversal)
{
    checkReversible(reversal.original, reversal.registration.desk);
    checkCardPayments(reversal.registration);
    return post(reversal.registration, &reversal);
}

} // namespace desk::posting
