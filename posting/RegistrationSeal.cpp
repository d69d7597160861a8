#include "RegistrationSeal.h"

#include "Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"

#include <QCryptographicHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace desk::posting {

using store::Database;
using store::FieldDef;
using store::FieldType;
using store::FondoDat;
using store::Schema::find;

namespace {

// The tables holding a registration's rows, in the order the posting writes them; the ledger
// entries, which follow, are covered from version 2 on.
const QStringList SealedTables{"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni", "Coge"};
constexpr int FirstRuleTables = 5;

const FieldDef DateField{QStringLiteral("DataRegistrazione"), FieldType::Date, 0};

QVariant storedDate(const Database &db, const QDate &date)
{
    return db.toStored(DateField, date);
}

void escapeInto(QString &out, const QString &text)
{
    // Most texts have nothing to escape: taken whole.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == QLatin1Char('\\') || c == QLatin1Char('|') || c == QLatin1Char('\n');
        })) {
        out += text;
        return;
    }
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("\\|");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
}

// Version 1: one value as read back through the field's conversion, the same text on both
// engines; an empty field and NULL alike empty.
QString firstRuleText(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text: {
        QString text;
        escapeInto(text, value.toString());
        return text;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Date:
        return store::isoDateText(value.toDate());
    case FieldType::Time:
        return store::clockTimeText(value.toTime());
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return value.toString();
}

bool isInteger(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The digits of text from..from+count, as a number; -1 when one is not a digit.
int digitsAt(QStringView text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd" naming a day of the calendar, read by hand: the check reads one per row.
bool isIsoDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    return year > 0 && month >= 0 && day >= 0 && QDate::isValid(year, month, day);
}

// "HH:mm:ss" naming a time of the day.
bool isClockTime(QStringView text)
{
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return false;
    const int hour = digitsAt(text, 0, 2), minute = digitsAt(text, 3, 2),
              second = digitsAt(text, 6, 2);
    return hour >= 0 && minute >= 0 && second >= 0 && QTime::isValid(hour, minute, second);
}

// Version 2: one value as the engine holds it (as bound by the posting, or as read: on SQLite
// the engine's own storage class), appended when its field can hold it; otherwise why not.
bool appendTyped(QString &out, const FieldDef &field, const QVariant &value, QString *why)
{
    if (!value.isValid() || value.isNull()) {
        out += QLatin1String("\\N");
        return true;
    }
    const int type = value.typeId();
    switch (field.type) {
    case FieldType::Text:
        if (type != QMetaType::QString) {
            *why = QStringLiteral("non è un testo");
            return false;
        }
        escapeInto(out, *static_cast<const QString *>(value.constData()));
        return true;
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (!isInteger(type)) {
            *why = QStringLiteral("non è un numero intero");
            return false;
        }
        const qlonglong n = value.toLongLong();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
            (type == QMetaType::ULongLong && value.toULongLong() > quint64(n))) {
            *why = QStringLiteral("numero intero fuori dai limiti del campo");
            return false;
        }
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, n);
        out += QLatin1String(digits, written.ptr - digits);
        return true;
    }
    case FieldType::Float: {
        if (type != QMetaType::Double && type != QMetaType::Float && !isInteger(type)) {
            *why = QStringLiteral("non è un numero");
            return false;
        }
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            *why = QStringLiteral("non è un numero finito");
            return false;
        }
        out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case FieldType::Date: {
        // A stored text that is a valid date is its own ISO text: taken as it is.
        if (type == QMetaType::QString &&
            isIsoDate(*static_cast<const QString *>(value.constData()))) {
            out += *static_cast<const QString *>(value.constData());
            return true;
        }
        if (type != QMetaType::QDate || !value.toDate().isValid()) {
            *why = QStringLiteral("non è una data valida");
            return false;
        }
        out += store::isoDateText(value.toDate());
        return true;
    }
    case FieldType::Time: {
        if (type == QMetaType::QString &&
            isClockTime(*static_cast<const QString *>(value.constData()))) {
            out += *static_cast<const QString *>(value.constData());
            return true;
        }
        if (type != QMetaType::QTime || !value.toTime().isValid()) {
            *why = QStringLiteral("non è un'ora valida");
            return false;
        }
        out += store::clockTimeText(value.toTime());
        return true;
    }
    case FieldType::Logical:
        if (type == QMetaType::Bool) {
            out += value.toBool() ? QLatin1Char('1') : QLatin1Char('0');
            return true;
        }
        if (isInteger(type) && (value.toLongLong() == 0 || value.toLongLong() == 1)) {
            out += value.toLongLong() == 1 ? QLatin1Char('1') : QLatin1Char('0');
            return true;
        }
        *why = QStringLiteral("non è un valore logico (0 o 1)");
        return false;
    }
    *why = QStringLiteral("tipo di campo sconosciuto");
    return false;
}

// What the check says of a value refused.
QString refusedValue(const store::TableDef &def, const FieldDef &field, const QVariant &value,
                     const QString &why)
{
    return QStringLiteral("valore non ammesso in %1.%2 (%3): %4")
        .arg(def.name, field.name, QStringLiteral("'%1'").arg(value.toString().left(24)), why);
}

// The fields a seal covers: all but the mark a later reversal sets on the registration it
// cancels (Stornato), which the check holds against that reversal instead; and, for the rules
// before them, the fields added to a closing later (its chain head, its terminals' totals).
bool isUnsealed(const store::TableDef &def, const FieldDef &field, int version)
{
    if (def.name == QLatin1String("Movimenti") && field.name == QLatin1String("Stornato"))
        return true;
    if (def.name != QLatin1String("Chiusure"))
        return false;
    return (version < 2 && field.name == QLatin1String("SigilloTesta")) ||
           (version < 3 && field.name == QLatin1String("Terminali"));
}

QList<int> sealedColumns(const store::TableDef &def, int version)
{
    QList<int> columns;
    for (int i = 0; i < def.fields.size(); ++i)
        if (!isUnsealed(def, def.fields[i], version))
            columns << i;
    return columns;
}

QStringList sealedNames(const store::TableDef &def, const QString &prefix = QString())
{
    QStringList names;
    for (int i : sealedColumns(def, SealVersion))
        names << prefix + def.fields[i].name;
    return names;
}

// The line of one row read with the sealed fields of its version selected in order: the table,
// then each value. A value the field cannot hold (version 2) leaves the line unmade and says why.
bool appendLine(QString &out, const store::TableDef &def, const QList<int> &columns,
                const QVariantList &row, int version, const Database &db, QString *fault)
{
    out += def.name;
    for (int i = 0; i < columns.size(); ++i) {
        const FieldDef &field = def.fields[columns[i]];
        out += QLatin1Char('|');
        if (version < 2) {
            out += firstRuleText(field, db.fromStored(field, row[i]));
            continue;
        }
        QString why;
        if (!appendTyped(out, field, row[i], &why)) {
            *fault = refusedValue(def, field, row[i], why);
            return false;
        }
    }
    out += QLatin1Char('\n');
    return true;
}

QByteArray rowsText(const QString &table, const QString &where, const QVariantList &values,
                    int version, const QString &order)
{
    Database &db = Database::of(FondoDat);
    const store::TableDef &def = *find(table);
    const QList<int> columns = sealedColumns(def, version);
    QStringList names;
    for (int i : columns)
        names << def.fields[i].name;
    QString text;
    db.read(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                .arg(names.join(QLatin1String(", ")), def.name, where, order),
            values, [&](const QVariantList &row) {
                QString fault;
                if (!appendLine(text, def, columns, row, version, db, &fault))
                    throw store::StoreError(fault);
            });
    return text.toUtf8();
}

const QString KeyWhere =
    QStringLiteral("Cassa = ? AND NumeroRegistrazione = ? AND DataRegistrazione = ?");

QVariantList keyValues(const SealedRegistration &registration)
{
    return {registration.desk, registration.number,
            storedDate(Database::of(FondoDat), registration.date)};
}

struct ChainEnd
{
    int sequence = 0; // Progressivo of the desk's last seal; 0: none yet
    QString seal;
};

ChainEnd chainEnd(Database &db, int desk)
{
    const QVariantList last =
        db.readRow(QStringLiteral("SELECT Progressivo, Sigillo FROM SigilliRegistrazioni "
                                  "WHERE Cassa = ? ORDER BY Progressivo DESC LIMIT 1"),
                   {desk});
    ChainEnd end;
    if (!last.isEmpty())
        end = {last[0].toInt(), last[1].toString()};
    return end;
}

} // namespace

QByteArray SealedRowsText(const QString &table, const QString &where, const QVariantList &values,
                          int version)
{
    return rowsText(table, where, values, version, QStringLiteral("RecId"));
}

QByteArray SealedText(const SealedRegistration &registration)
{
    const QVariantList key = keyValues(registration);
    QByteArray text;
    for (const QString &table : SealedTables)
        text += SealedRowsText(table, KeyWhere, key);
    return text;
}

QByteArray SealHeader(int sequence, bool later, int version)
{
    return QByteArrayLiteral("Sigillo|") + QByteArray::number(version) + '|' +
           QByteArray::number(sequence) + '|' + (later ? '1' : '0') + '\n';
}

namespace {

// The fields of a written row from the first given on, each after a separator.
QString fieldsText(const store::TableDef &def, const QVariantList &storedRow, int first,
                   int version)
{
    QString text;
    text.reserve(24 * def.fields.size());
    for (int i = first; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        if (isUnsealed(def, field, version))
            continue;
        text += QLatin1Char('|');
        QString why;
        if (!appendTyped(text, field, storedRow.value(i), &why))
            throw store::StoreError(refusedValue(def, field, storedRow.value(i), why));
    }
    return text;
}

} // namespace

QString SealedLine(const store::TableDef &def, const QVariantList &storedRow, int version)
{
    return def.name + fieldsText(def, storedRow, 0, version) + QLatin1Char('\n');
}

QString SealedLineAfterKey(const store::TableDef &def, const QVariantList &storedRow)
{
    return fieldsText(def, storedRow, 3, SealVersion);
}

QString SealOf(const QString &previousSeal, const QByteArray &sealedText)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previousSeal.toLatin1());
    hash.addData("\n");
    hash.addData(sealedText);
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

void writeSeal(const SealedRegistration &registration, SealMoment moment,
               const QByteArray &rowsText)
{
    Database &db = Database::of(FondoDat);
    const ChainEnd end = chainEnd(db, registration.desk);
    const bool later = moment == SealMoment::Later;
    const int sequence = end.sequence + 1;
    const QString seal = SealOf(end.seal, SealHeader(sequence, later) + rowsText);
    const FieldDef laterField{QStringLiteral("SigillatoDopo"), FieldType::Logical, 0};
    db.write(QStringLiteral("INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, "
                            "NumeroRegistrazione, DataRegistrazione, SigilloPrecedente, Sigillo, "
                            "SigillatoDopo, Versione) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {registration.desk, sequence, registration.number, storedDate(db, registration.date),
              end.seal.isEmpty() ? QVariant() : QVariant(end.seal), seal,
              db.toStored(laterField, later), SealVersion});
}

} // namespace

void SealRegistration(const SealedRegistration &registration, SealMoment moment)
{
    writeSeal(registration, moment, SealedText(registration));
}

void SealWrittenRegistration(const SealedRegistration &registration, const QByteArray &sealedText)
{
    writeSeal(registration, SealMoment::AtPosting, sealedText);
}

void SealLedgerEntry(const SealedRegistration &registration)
{
    writeSeal(registration, SealMoment::AtPosting,
              rowsText(QStringLiteral("Coge"), KeyWhere, keyValues(registration), SealVersion,
                       QStringLiteral("RecId DESC LIMIT 1")));
}

void SealClosingTaken(int desk, int closingNumber, const QDate &date)
{
    writeSeal({desk, -closingNumber, date}, SealMoment::AtPosting, ClosingTakenText(closingNumber));
}

QByteArray ClosingTakenText(int closingNumber)
{
    return QStringLiteral("Chiusure\t%1\n").arg(closingNumber).toUtf8();
}

void sealPeriodClosingTaken(int desk, int closingNumber, const QDate &date)
{
    writeSeal({desk, -(PeriodClosingLinks + closingNumber), date}, SealMoment::AtPosting,
              periodClosingTakenText(closingNumber));
}

QByteArray periodClosingTakenText(int closingNumber)
{
    return QStringLiteral("ChiusurePeriodo\t%1\n").arg(closingNumber).toUtf8();
}

int SealUnsealedRegistrations()
{
    Database &db = Database::of(FondoDat);
    store::Transaction transaction(db);
    QList<SealedRegistration> unsealed;
    db.read(
        QStringLiteral(
            "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione FROM Movimenti m "
            "WHERE NOT EXISTS (SELECT 1 FROM SigilliRegistrazioni s WHERE s.Cassa = m.Cassa "
            "AND s.NumeroRegistrazione = m.NumeroRegistrazione AND s.DataRegistrazione = "
            "m.DataRegistrazione) ORDER BY m.Cassa, m.NumeroRegistrazione, "
            "m.DataRegistrazione"),
        {},
        [&](const QVariantList &row) {
            unsealed << SealedRegistration{row[0].toInt(), row[1].toInt(),
                                           db.fromStored(DateField, row[2]).toDate()};
        },
        QStringLiteral("Lettura delle registrazioni senza sigillo"));
    for (const SealedRegistration &registration : unsealed) {
        try {
            SealRegistration(registration, SealMoment::Later);
        } catch (const store::StoreError &e) {
            throw store::StoreError(
                QStringLiteral("Cassa %1 n. %2 del %3 non sigillata: %4")
                    .arg(registration.desk)
                    .arg(registration.number)
                    .arg(registration.date.toString(QStringLiteral("dd/MM/yyyy")), e.message()));
        }
    }
    transaction.commit();
    return int(unsealed.size());
}

QString ChainHead::text() const
{
    return QStringLiteral("n. %1, sigillo %2")
        .arg(number, 5, 10, QLatin1Char('0'))
        .arg(seal.left(ShortSealDigits));
}

ChainHead HeadAfter(int desk, int number, const QDate &date)
{
    Database &db = Database::of(FondoDat);
    const QVariantList last =
        db.readRow(QStringLiteral("SELECT Progressivo, Sigillo FROM SigilliRegistrazioni WHERE ") +
                       KeyWhere + QStringLiteral(" ORDER BY Progressivo DESC LIMIT 1"),
                   keyValues({desk, number, date}));
    ChainHead head{number, date, 0, QString()};
    if (!last.isEmpty()) {
        head.sequence = last[0].toInt();
        head.seal = last[1].toString();
    }
    return head;
}

namespace {

// A registration's key as both engines order it: the number, then the date's stored text.
struct Key
{
    qint64 number = 0;
    QString date;
    bool operator==(const Key &other) const { return number == other.number && date == other.date; }
    bool operator<(const Key &other) const
    {
        return number != other.number ? number < other.number : date < other.date;
    }
};

Key keyOf(const QVariant &number, const QVariant &date)
{
    return {number.toLongLong(), date.typeId() == QMetaType::QDate
                                     ? store::isoDateText(date.toDate())
                                     : date.toString()};
}

QDate dateOf(const Key &key)
{
    return QDate::fromString(key.date, QStringLiteral("yyyy-MM-dd"));
}

// The rows of one table of the desk (of the day) in key order, a registration at a time.
class TableScan
{
public:
    TableScan(Database &db, const store::TableDef &def, int desk, const std::optional<QDate> &day,
              const QStringList &extra = {})
        : m_def(def), m_columns(sealedColumns(def, SealVersion)),
          m_stream(db, sql(def, day, extra), values(db, desk, day), def.name)
    {
        advance();
    }

    const store::TableDef &def() const { return m_def; }
    const QList<int> &columns() const { return m_columns; }
    bool atEnd() const { return m_atEnd; }
    const Key &key() const { return m_key; }

    // The rows of the registration under the key, when it is the one this table is at.
    QList<QVariantList> take(const Key &key)
    {
        QList<QVariantList> rows;
        while (!m_atEnd && m_key == key) {
            rows.append(m_stream.row());
            advance();
        }
        return rows;
    }

private:
    static QString sql(const store::TableDef &def, const std::optional<QDate> &day,
                       const QStringList &extra)
    {
        const bool header = def.name == QLatin1String("Movimenti");
        if (!day)
            return QStringLiteral("SELECT %1 FROM %2 WHERE Cassa = ? ORDER BY "
                                  "NumeroRegistrazione, DataRegistrazione, RecId")
                .arg((sealedNames(def) + extra).join(QLatin1String(", ")), def.name);
        if (header)
            return QStringLiteral("SELECT %1 FROM Movimenti WHERE Cassa = ? AND "
                                  "DataRegistrazione = ? ORDER BY NumeroRegistrazione")
                .arg((sealedNames(def) + extra).join(QLatin1String(", ")));
        // The day's rows reached through the day's headers, as the closing reads them: SQLite
        // keeps the tables of a CROSS JOIN in the order written.
        return QStringLiteral("SELECT %1 FROM Movimenti m CROSS JOIN %2 t WHERE t.Cassa = "
                              "m.Cassa AND t.NumeroRegistrazione = m.NumeroRegistrazione AND "
                              "t.DataRegistrazione = m.DataRegistrazione AND m.Cassa = ? AND "
                              "m.DataRegistrazione = ? ORDER BY m.NumeroRegistrazione, t.RecId")
            .arg(sealedNames(def, QStringLiteral("t.")).join(QLatin1String(", ")), def.name);
    }

    static QVariantList values(const Database &db, int desk, const std::optional<QDate> &day)
    {
        QVariantList values{desk};
        if (day)
            values << storedDate(db, *day);
        return values;
    }

    void advance()
    {
        m_atEnd = !m_stream.next();
        if (!m_atEnd)
            m_key = keyOf(m_stream.value(1), m_stream.value(2));
    }

    const store::TableDef &m_def;
    const QList<int> m_columns;
    store::RowStream m_stream;
    bool m_atEnd = true;
    Key m_key;
};

struct Link
{
    int sequence = 0;
    QString previous;
    QString seal;
    bool later = false;
    int version = 1;
};

// The seals of the desk (of the day) by registration, each registration's in chain order.
class LinkScan
{
public:
    LinkScan(Database &db, int desk, const std::optional<QDate> &day)
        : m_db(db),
          m_stream(db,
                   QStringLiteral("SELECT NumeroRegistrazione, DataRegistrazione, Progressivo, "
                                  "SigilloPrecedente, Sigillo, SigillatoDopo, Versione FROM "
                                  "SigilliRegistrazioni WHERE Cassa = ? %1 ORDER BY "
                                  "NumeroRegistrazione, DataRegistrazione, Progressivo")
                       .arg(day ? QStringLiteral("AND DataRegistrazione = ?") : QString()),
                   day ? QVariantList{desk, storedDate(db, *day)} : QVariantList{desk},
                   QStringLiteral("Lettura dei sigilli"))
    {
        advance();
    }
    bool atEnd() const { return m_atEnd; }
    const Key &key() const { return m_key; }
    QList<Link> take(const Key &key)
    {
        QList<Link> links;
        while (!m_atEnd && m_key == key) {
            const QVariant version = m_stream.value(6);
            links.append(
                {m_stream.value(2).toInt(), m_stream.value(3).toString(),
                 m_stream.value(4).toString(),
                 m_db.fromStored({QString(), FieldType::Logical, 0}, m_stream.value(5)).toBool(),
                 version.isNull() ? 1 : version.toInt()});
            advance();
        }
        return links;
    }

private:
    void advance()
    {
        m_atEnd = !m_stream.next();
        if (!m_atEnd)
            m_key = keyOf(m_stream.value(0), m_stream.value(1));
    }
    Database &m_db;
    store::RowStream m_stream;
    bool m_atEnd = true;
    Key m_key;
};

const QString RowsBroken =
    QStringLiteral("le righe della registrazione non corrispondono al suo sigillo (righe o "
                   "sigillo modificati dopo la registrazione)");

// Verifies the seals of one desk from its tables read side by side in key order.
class DeskVerification
{
public:
    DeskVerification(Database &db, int desk, const std::optional<QDate> &day)
        : m_db(db), m_desk(desk), m_day(day)
    {
    }

    SealCheck run(const std::function<void(int)> &progress)
    {
        const store::TableDef &movimenti = *find(QStringLiteral("Movimenti"));
        m_stornoColumn = sealedColumns(movimenti, SealVersion).indexOf(movimenti.indexOf("Storno"));
        m_descriptionColumn = sealedColumns(movimenti, SealVersion)
                                  .indexOf(movimenti.indexOf("DescrizioneOperazione"));
        for (const QString &name : SealedTables) {
            const store::TableDef *def = find(name);
            m_defs << def;
            m_columns << sealedColumns(*def, SealVersion);
            m_firstRuleColumns << sealedColumns(*def, 1);
        }
        std::vector<std::unique_ptr<TableScan>> tables;
        for (const QString &name : SealedTables)
            tables.push_back(std::make_unique<TableScan>(
                m_db, *find(name), m_desk, m_day,
                name == QLatin1String("Movimenti") ? QStringList{QStringLiteral("Stornato")}
                                                   : QStringList()));
        LinkScan links(m_db, m_desk, m_day);
        for (;;) {
            std::optional<Key> next;
            if (!links.atEnd())
                next = links.key();
            if (!tables[0]->atEnd() && (!next || tables[0]->key() < *next))
                next = tables[0]->key();
            if (!next)
                break;
            if (next->number < 0) { // only links have such keys
                closingTaken(*next, links.take(*next));
                continue;
            }
            // Rows without their header belong to the orphans' check: passed over here.
            QList<QList<QVariantList>> rows;
            for (auto &table : tables) {
                while (!table->atEnd() && table->key() < *next)
                    table->take(table->key());
                rows.append(table->take(*next));
            }
            registration(*next, rows, links.take(*next));
            if (progress && m_check.registrations % 50000 == 0 && !rows[0].isEmpty())
                progress(m_check.registrations);
        }
        pairReversals();
        verifyChain();
        return m_check;
    }

private:
    void fault(const Key &key, const QString &what, int sequence = 0)
    {
        m_check.faults << SealFault{m_desk, int(key.number), dateOf(key), what, sequence};
    }

    // The text of the registration's rows by the first rule.
    QByteArray firstRuleRowsText(const QList<QList<QVariantList>> &rows)
    {
        QString text;
        QString unused; // the first rule refuses no value
        for (int t = 0; t < FirstRuleTables; ++t) {
            const store::TableDef &def = *m_defs[t];
            const QList<int> &current = m_columns[t];
            QVariantList row;
            for (const QVariantList &stored : rows[t]) {
                row.clear();
                for (int c : m_firstRuleColumns[t])
                    row << stored[current.indexOf(c)];
                appendLine(text, def, m_firstRuleColumns[t], row, 1, m_db, &unused);
            }
        }
        return text.toUtf8();
    }

    // The text of all the registration's rows by the current rule, made once for all its links,
    // with where each ledger row's line begins (and, last, where the text ends). Empty, with the
    // fault named, when a value is refused: whatever its seal's rule, a value its field cannot
    // hold is a fault.
    std::optional<QString> currentText(const Key &key, const QList<QList<QVariantList>> &rows,
                                       QList<qsizetype> *ledgerLines)
    {
        QString text;
        QString refused;
        const int ledger = int(SealedTables.size()) - 1;
        for (int t = 0; t < SealedTables.size(); ++t)
            for (const QVariantList &row : rows[t]) {
                if (t == ledger)
                    *ledgerLines << text.size();
                if (!appendLine(text, *m_defs[t], m_columns[t], row, SealVersion, m_db, &refused)) {
                    fault(key, refused);
                    return std::nullopt;
                }
            }
        *ledgerLines << text.size();
        return text;
    }

    void checkLink(const Key &key, const Link &link, const QByteArray &rowsText)
    {
        const QByteArray header =
            link.version >= 2 ? SealHeader(link.sequence, link.later) : QByteArray();
        if (SealOf(link.previous, header + rowsText) != link.seal)
            fault(key, RowsBroken, link.sequence);
    }

    void registration(const Key &key, const QList<QList<QVariantList>> &rows,
                      const QList<Link> &links)
    {
        m_check.links += int(links.size());
        const QList<QVariantList> &header = rows[0];
        if (header.isEmpty()) {
            fault(key, QStringLiteral("registrazione sigillata assente dai libri (cancellata)"),
                  links.first().sequence);
            return;
        }
        ++m_check.registrations;
        m_check.highestNumber = std::max<int>(m_check.highestNumber, int(key.number));
        noteReversal(key, header.first());
        QList<qsizetype> ledgerLines;
        const std::optional<QString> text = currentText(key, rows, &ledgerLines);
        if (links.isEmpty()) {
            fault(key, QStringLiteral("registrazione senza sigillo (\"deskadmin seal\" sigilla "
                                      "quelle registrate prima dei sigilli)"));
            return;
        }
        const Link &main = links.first();
        if (main.later)
            m_check.sealedLater << int(key.number);
        // The later links each cover one ledger entry, the registration's last ones.
        const qsizetype appended = links.size() - 1;
        const qsizetype ledgerRows = rows.last().size();
        for (qsizetype i = 1; i < links.size(); ++i)
            if (links[i].version < 2) {
                fault(key, QStringLiteral("registrazione sigillata più volte"), links[i].sequence);
                return;
            }
        if (appended > ledgerRows) {
            fault(key,
                  QStringLiteral("sigilli di scritture contabili senza la loro scrittura "
                                 "(righe di Coge cancellate)"),
                  links.last().sequence);
            return;
        }
        if (!text)
            return; // the value refused is named already
        const qsizetype firstAppended = ledgerRows - appended;
        checkLink(key, main,
                  main.version >= 2 ? QStringView(*text).left(ledgerLines[firstAppended]).toUtf8()
                                    : firstRuleRowsText(rows));
        for (qsizetype r = firstAppended; r < ledgerRows; ++r)
            checkLink(key, links[r - firstAppended + 1],
                      QStringView(*text)
                          .sliced(ledgerLines[r], ledgerLines[r + 1] - ledgerLines[r])
                          .toUtf8());
    }

    // The link a recorded closing (of a day, or of a month or year) left in the chain: it names
    // the closing, unchanged.
    void closingTaken(const Key &key, const QList<Link> &links)
    {
        m_check.links += int(links.size());
        const bool period = -key.number > PeriodClosingLinks;
        const int number = int(period ? -key.number - PeriodClosingLinks : -key.number);
        const QByteArray text = period ? periodClosingTakenText(number) : ClosingTakenText(number);
        int &highest = period ? m_check.highestPeriodClosing : m_check.highestClosing;
        for (const Link &link : links) {
            if (SealOf(link.previous, SealHeader(link.sequence, link.later) + text) != link.seal)
                fault(key,
                      QStringLiteral("il sigillo che attesta la chiusura %1n. %2 non corrisponde "
                                     "(sigillo modificato)")
                          .arg(period ? QStringLiteral("di periodo ") : QString())
                          .arg(number),
                      link.sequence);
            else
                highest = std::max(highest, number);
        }
    }

    // Storno and Stornato as the header holds them, for pairing once the desk is read.
    void noteReversal(const Key &key, const QVariantList &header)
    {
        const FieldDef logical{QString(), FieldType::Logical, 0};
        const bool reversing = m_db.fromStored(logical, header[m_stornoColumn]).toBool();
        const bool reversed = m_db.fromStored(logical, header.last()).toBool();
        if (reversed)
            m_reversed.insert(key);
        if (!reversing)
            return;
        const int named = ReversedNumber(header[m_descriptionColumn].toString());
        if (named == 0)
            fault(key, QStringLiteral("storno che non nomina la registrazione che annulla"));
        else
            m_reversals[Key{named, key.date}] << int(key.number);
    }

    // Every registration marked reversed has exactly one reversal that names it, of the same
    // day; every reversal names a registration marked reversed.
    void pairReversals()
    {
        for (const Key &key : m_reversed) {
            const auto by = m_reversals.find(key);
            if (by == m_reversals.end())
                fault(key, QStringLiteral("segnata come stornata (Stornato) senza lo storno che la "
                                          "annulla"));
            else if (by->second.size() > 1) {
                QStringList numbers;
                for (int n : by->second)
                    numbers << QString::number(n);
                fault(key, QStringLiteral("stornata da più storni (n. %1)")
                               .arg(numbers.join(QLatin1String(", "))));
            }
        }
        for (const auto &[key, by] : m_reversals)
            if (!m_reversed.contains(key))
                fault(key, QStringLiteral("annullata dallo storno n. %1 ma non segnata come "
                                          "stornata (Stornato): potrebbe essere stornata di nuovo")
                               .arg(by.first()));
    }

    // The links in chain order: each names the seal of the one before as its previous.
    void verifyChain()
    {
        store::RowStream chain(
            m_db,
            QStringLiteral("SELECT Progressivo, NumeroRegistrazione, DataRegistrazione, "
                           "SigilloPrecedente, Sigillo FROM SigilliRegistrazioni WHERE Cassa = ? "
                           "%1 ORDER BY Progressivo")
                .arg(m_day ? QStringLiteral("AND DataRegistrazione = ?") : QString()),
            m_day ? QVariantList{m_desk, storedDate(m_db, *m_day)} : QVariantList{m_desk},
            QStringLiteral("Lettura dei sigilli"));
        int lastSequence = 0;
        QString lastSeal;
        while (chain.next()) {
            const int sequence = chain.value(0).toInt();
            const Key key = keyOf(chain.value(1), chain.value(2));
            const QString previous = chain.value(3).toString();
            std::optional<QString> before;
            if (sequence == lastSequence + 1 && (lastSequence > 0 || !m_day))
                before = lastSeal;
            else
                before = sealBefore(sequence);
            if (!before)
                fault(key,
                      QStringLiteral("catena dei sigilli interrotta: manca il sigillo n. %1 che "
                                     "la precede")
                          .arg(sequence - 1),
                      sequence);
            else if (*before != previous)
                fault(key,
                      QStringLiteral("catena dei sigilli interrotta: il sigillo precedente "
                                     "registrato non è quello della registrazione che precede"),
                      sequence);
            lastSequence = sequence;
            lastSeal = chain.value(4).toString();
        }
    }

    // The seal before a link, read from the books when the link is the first one read.
    std::optional<QString> sealBefore(int sequence)
    {
        if (sequence == 1)
            return QString();
        const QVariantList seal =
            m_db.readRow(QStringLiteral("SELECT Sigillo FROM SigilliRegistrazioni WHERE "
                                        "Cassa = ? AND Progressivo = ?"),
                         {m_desk, sequence - 1});
        if (seal.isEmpty())
            return std::nullopt;
        return seal[0].toString();
    }

    Database &m_db;
    const int m_desk;
    const std::optional<QDate> m_day;
    SealCheck m_check;
    // By sealed table: its definition, the columns the current rule and the first rule seal.
    QList<const store::TableDef *> m_defs;
    QList<QList<int>> m_columns;
    QList<QList<int>> m_firstRuleColumns;
    int m_stornoColumn = 0;
    int m_descriptionColumn = 0;
    std::set<Key> m_reversed;
    std::map<Key, QList<int>> m_reversals; // the registration named -> the reversals naming it
};

} // namespace

SealCheck VerifySeals(int desk, std::optional<QDate> day, const std::function<void(int)> &progress)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    return DeskVerification(db, desk, day).run(progress);
}

} // namespace desk::posting
