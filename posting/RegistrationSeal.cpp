#include "RegistrationSeal.h"

#include "Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"

#include <QLocale>

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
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
// A registration without card payments seals as it did before they were kept.
const QStringList SealedTables{"Movimenti", "Colonne",        "Titoli", "Finanziario",
                               "Assegni",   "PagamentiCarta", "Coge"};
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

// One unit of a text as QString holds it or as the engine gives it (UTF-8).
char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    return uchar(c);
}

// The digits of text from..from+count, as a number; -1 when one is not a digit.
template <typename Text> int digitsAt(Text text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd" naming a day of the calendar, read by hand: the check reads one per row.
template <typename Text> QDate isoDate(Text text)
{
    if (text.size() != 10 || unit(text[4]) != u'-' || unit(text[7]) != u'-')
        return {};
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (year <= 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

template <typename Text> bool isIsoDate(Text text)
{
    return isoDate(text).isValid();
}

// "HH:mm:ss" naming a time of the day.
template <typename Text> bool isClockTime(Text text)
{
    if (text.size() != 8 || unit(text[2]) != u':' || unit(text[5]) != u':')
        return false;
    const int hour = digitsAt(text, 0, 2), minute = digitsAt(text, 3, 2),
              second = digitsAt(text, 6, 2);
    return hour >= 0 && minute >= 0 && second >= 0 && QTime::isValid(hour, minute, second);
}

// A number as QString::number(d, 'g', QLocale::FloatingPointShortest) writes it: below 1e15 the
// shortest digits that read back as d, written as std::to_chars writes them (the same text, and
// without an allocation: every amount of every posting is sealed), 0 for either zero; above, by Qt,
// which writes the digits past the seventeenth as zeros.
void appendShortest(QString &out, double d)
{
    if (d == 0.0) {
        out += QLatin1Char('0');
        return;
    }
    if (std::fabs(d) < 1e15) {
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, d);
        out += QLatin1String(digits, written.ptr - digits);
        return;
    }
    out += QString::number(d, 'g', QLocale::FloatingPointShortest);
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
        appendShortest(out, d);
        return true;
    }
    case FieldType::Date: {
        // A stored text that is a valid date is its own ISO text: taken as it is.
        if (type == QMetaType::QString &&
            isIsoDate(QStringView(*static_cast<const QString *>(value.constData())))) {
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
            isClockTime(QStringView(*static_cast<const QString *>(value.constData())))) {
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

// Version 2 for a value of a streamed row, into UTF-8: each storage class of SQLite taken
// straight from the engine by the rule of appendTyped(); what PostgreSQL's driver gives as a kind
// of its own (a date, a time, a truth value) through appendTyped() itself.
bool appendStored(std::string &out, const FieldDef &field, const store::RowStream &row, int column,
                  QString *why)
{
    using Kind = store::RowStream::Kind;
    const Kind kind = row.kind(column);
    if (kind == Kind::Other) {
        QString text;
        if (!appendTyped(text, field, row.value(column), why))
            return false;
        out += text.toStdString();
        return true;
    }
    if (kind == Kind::Null) {
        out += "\\N";
        return true;
    }
    switch (field.type) {
    case FieldType::Text: {
        if (kind != Kind::Text) {
            *why = QStringLiteral("non è un testo");
            return false;
        }
        const QByteArrayView text = row.text(column);
        if (std::none_of(text.begin(), text.end(),
                         [](char c) { return c == '\\' || c == '|' || c == '\n'; })) {
            out.append(text.data(), text.size());
            return true;
        }
        for (const char c : text) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '|')
                out += "\\|";
            else if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        return true;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (kind != Kind::Integer) {
            *why = QStringLiteral("non è un numero intero");
            return false;
        }
        const qint64 n = row.integer(column);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            *why = QStringLiteral("numero intero fuori dai limiti del campo");
            return false;
        }
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, n);
        out.append(digits, written.ptr - digits);
        return true;
    }
    case FieldType::Float: {
        if (kind != Kind::Real && kind != Kind::Integer) {
            *why = QStringLiteral("non è un numero");
            return false;
        }
        const double d = row.real(column);
        if (!std::isfinite(d)) {
            *why = QStringLiteral("non è un numero finito");
            return false;
        }
        // Below 10^15 the shortest text of the standard library is Qt's, digit for digit;
        // beyond it Qt writes zeros for the digits a double does not hold, and drops the sign
        // of -0.
        if (d == 0)
            out += '0';
        else if (std::fabs(d) < 1e15) {
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, d);
            out.append(digits, written.ptr - digits);
        } else
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest).toStdString();
        return true;
    }
    case FieldType::Date:
        if (kind != Kind::Text || !isIsoDate(row.text(column))) {
            *why = QStringLiteral("non è una data valida");
            return false;
        }
        out.append(row.text(column).data(), 10);
        return true;
    case FieldType::Time:
        if (kind != Kind::Text || !isClockTime(row.text(column))) {
            *why = QStringLiteral("non è un'ora valida");
            return false;
        }
        out.append(row.text(column).data(), 8);
        return true;
    case FieldType::Logical:
        if (kind == Kind::Integer && (row.integer(column) == 0 || row.integer(column) == 1)) {
            out += row.integer(column) == 1 ? '1' : '0';
            return true;
        }
        *why = QStringLiteral("non è un valore logico (0 o 1)");
        return false;
    }
    *why = QStringLiteral("tipo di campo sconosciuto");
    return false;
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

QByteArray sealedRowsText(const QString &table, const QString &where, const QVariantList &values,
                          int version)
{
    return rowsText(table, where, values, version, QStringLiteral("RecId"));
}

QByteArray sealedText(const SealedRegistration &registration)
{
    const QVariantList key = keyValues(registration);
    QByteArray text;
    for (const QString &table : SealedTables)
        text += sealedRowsText(table, KeyWhere, key);
    return text;
}

namespace {

// The seal's own line into out (room for 40 bytes); returns its length.
int sealHeaderInto(char *out, int sequence, bool later, int version = SealVersion)
{
    constexpr char opening[] = "Sigillo|";
    char *end = std::copy(opening, opening + sizeof opening - 1, out);
    end = std::to_chars(end, end + 12, version).ptr;
    *end++ = '|';
    end = std::to_chars(end, end + 12, sequence).ptr;
    *end++ = '|';
    *end++ = later ? '1' : '0';
    *end++ = '\n';
    return int(end - out);
}

} // namespace

QByteArray sealHeader(int sequence, bool later, int version)
{
    char header[40];
    return QByteArray(header, sealHeaderInto(header, sequence, later, version));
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

QString sealedLine(const store::TableDef &def, const QVariantList &storedRow, int version)
{
    return def.name + fieldsText(def, storedRow, 0, version) + QLatin1Char('\n');
}

QString sealedLineAfterKey(const store::TableDef &def, const QVariantList &storedRow)
{
    return fieldsText(def, storedRow, 3, SealVersion);
}

namespace {

// SHA-256 by the system's libcrypto, on the processor's own instructions where it has them: the
// check hashes the text of every registration of the books.
class Sha256
{
public:
    static constexpr int Size = 32;
    Sha256() : m_context(EVP_MD_CTX_new()) {}
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void start()
    {
        if (!m_context || !digest() || !EVP_DigestInit_ex2(m_context, digest(), nullptr))
            throw store::StoreError(QStringLiteral("SHA-256 non disponibile (libcrypto)"));
    }
    void add(QByteArrayView bytes)
    {
        EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size()));
    }
    void finish(unsigned char (&out)[Size]) { EVP_DigestFinal_ex(m_context, out, nullptr); }

private:
    static const EVP_MD *digest()
    {
        static const EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return sha256;
    }
    EVP_MD_CTX *m_context;
};

} // namespace

QString sealOf(const QString &previousSeal, const QByteArray &sealedText)
{
    Sha256 hash;
    hash.start();
    hash.add(previousSeal.toLatin1());
    hash.add("\n");
    hash.add(sealedText);
    unsigned char digest[Sha256::Size];
    hash.finish(digest);
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), Sha256::Size).toHex());
}

namespace {

void writeSeal(const SealedRegistration &registration, SealMoment moment,
               const QByteArray &rowsText)
{
    Database &db = Database::of(FondoDat);
    const ChainEnd end = chainEnd(db, registration.desk);
    const bool later = moment == SealMoment::Later;
    const int sequence = end.sequence + 1;
    const QString seal = sealOf(end.seal, sealHeader(sequence, later) + rowsText);
    const FieldDef laterField{QStringLiteral("SigillatoDopo"), FieldType::Logical, 0};
    db.write(QStringLiteral("INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, "
                            "NumeroRegistrazione, DataRegistrazione, SigilloPrecedente, Sigillo, "
                            "SigillatoDopo, Versione) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {registration.desk, sequence, registration.number, storedDate(db, registration.date),
              end.seal.isEmpty() ? QVariant() : QVariant(end.seal), seal,
              db.toStored(laterField, later), SealVersion});
}

} // namespace

void sealRegistration(const SealedRegistration &registration, SealMoment moment)
{
    writeSeal(registration, moment, sealedText(registration));
}

void sealWrittenRegistration(const SealedRegistration &registration, const QByteArray &sealedText)
{
    writeSeal(registration, SealMoment::AtPosting, sealedText);
}

void sealLedgerEntry(const SealedRegistration &registration)
{
    writeSeal(registration, SealMoment::AtPosting,
              rowsText(QStringLiteral("Coge"), KeyWhere, keyValues(registration), SealVersion,
                       QStringLiteral("RecId DESC LIMIT 1")));
}

void sealClosingTaken(int desk, int closingNumber, const QDate &date)
{
    writeSeal({desk, -closingNumber, date}, SealMoment::AtPosting, closingTakenText(closingNumber));
}

QByteArray closingTakenText(int closingNumber)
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

int sealUnsealedRegistrations()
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
            sealRegistration(registration, SealMoment::Later);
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

ChainHead headAfter(int desk, int number, const QDate &date)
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

// A registration's key as the engines order it: the desk, the number, then the date's stored
// text (on PostgreSQL a date, ordered as its ISO text). A NULL part, which only a hand can
// leave, sorts first on SQLite and last on PostgreSQL.
struct Key
{
    qint64 desk = 0;
    qint64 number = 0;
    std::string date;
    int nulls = 0; // a bit for each part: desk, number, date

    bool operator==(const Key &other) const = default;
    // As the engine orders the rows.
    int compare(const Key &other, bool nullsFirst) const
    {
        const auto part = [&](int bit, auto a, auto b) {
            const bool aNull = nulls & bit, bNull = other.nulls & bit;
            if (aNull != bNull)
                return aNull == nullsFirst ? -1 : 1;
            if (aNull)
                return 0;
            return a < b ? -1 : b < a ? 1 : 0;
        };
        if (const int c = part(1, desk, other.desk))
            return c;
        if (const int c = part(2, number, other.number))
            return c;
        return part(4, std::string_view(date), std::string_view(other.date));
    }
    // Any one order, for the sets and maps of a desk's keys.
    bool operator<(const Key &other) const { return compare(other, true) < 0; }
};

// The key of the stream's row from its columns first.. first + 2.
void readKey(const store::RowStream &row, int first, Key *key)
{
    using Kind = store::RowStream::Kind;
    key->nulls = 0;
    if (row.kind(first) == Kind::Null)
        key->nulls |= 1;
    else
        key->desk = row.integer(first);
    if (row.kind(first + 1) == Kind::Null)
        key->nulls |= 2;
    else
        key->number = row.integer(first + 1);
    switch (row.kind(first + 2)) {
    case Kind::Null:
        key->nulls |= 4;
        key->date.clear();
        break;
    case Kind::Other: { // a date of PostgreSQL
        const QDate date = row.value(first + 2).toDate();
        if (date.isValid() && date.year() >= 0 && date.year() <= 9999) {
            char text[11];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(),
                          date.day());
            key->date.assign(text, 10);
        } else {
            key->date = store::isoDateText(date).toStdString();
        }
        break;
    }
    default: {
        const QByteArrayView text = row.text(first + 2);
        key->date.assign(text.data(), size_t(text.size()));
    }
    }
}

QDate dateOf(QByteArrayView text)
{
    if (const QDate date = isoDate(text); date.isValid())
        return date;
    return QDate::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd"));
}

QDate dateOf(const Key &key)
{
    return (key.nulls & 4) ? QDate() : dateOf(QByteArrayView(key.date));
}

// The key as the visitor is told it: a NULL part as 0, or an empty date.
WalkedKey walkedKey(const Key &key)
{
    return {(key.nulls & 1) ? 0 : int(key.desk), (key.nulls & 2) ? 0 : int(key.number),
            QByteArrayView(key.date)};
}

// What the walk covers: the whole books, one desk, or one desk's day; or, for the rows alone,
// the desk's days from one date (from) to another (day), up to a registration when given.
struct Scope
{
    std::optional<int> desk;
    std::optional<QDate> day;
    std::optional<QDate> from = std::nullopt;
    std::optional<int> upTo = std::nullopt;

    QString where(const QString &prefix = QString()) const
    {
        if (!desk)
            return {};
        QString where = QStringLiteral("WHERE %1Cassa = ?").arg(prefix);
        if (from)
            where += QStringLiteral(" AND %1DataRegistrazione BETWEEN ? AND ?").arg(prefix);
        else if (day)
            where += QStringLiteral(" AND %1DataRegistrazione = ?").arg(prefix);
        if (upTo)
            where += QStringLiteral(" AND %1NumeroRegistrazione <= ?").arg(prefix);
        return where;
    }
    QVariantList values(const Database &db) const
    {
        QVariantList values;
        if (desk)
            values << *desk;
        if (from)
            values << storedDate(db, *from);
        if (day)
            values << storedDate(db, *day);
        if (upTo)
            values << *upTo;
        return values;
    }
    // A day's rows are few: read whole, each table in one round trip.
    store::RowStream::Fetch fetch() const
    {
        return day && !from ? store::RowStream::Fetch::AtOnce : store::RowStream::Fetch::InBatches;
    }
};

// The rows of one table (of the scope) in key order, the stream at the current one.
class TableScan
{
public:
    TableScan(Database &db, const store::TableDef &def, const Scope &scope, bool nullsFirst)
        : m_stream(db, sql(def, scope), scope.values(db), def.name, scope.fetch()),
          m_nullsFirst(nullsFirst)
    {
        advance();
    }

    bool atEnd() const { return m_atEnd; }
    const Key &key() const { return m_key; }
    bool at(const Key &key) const { return !m_atEnd && m_key.compare(key, m_nullsFirst) == 0; }
    const store::RowStream &row() const { return m_stream; }
    void advance()
    {
        m_atEnd = !m_stream.next();
        if (!m_atEnd)
            readKey(m_stream, 0, &m_key);
    }

private:
    static QString sql(const store::TableDef &def, const Scope &scope)
    {
        const QString columns = walkedNames(def).join(QLatin1String(", "));
        if (!scope.day)
            return QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY Cassa, NumeroRegistrazione, "
                                  "DataRegistrazione, RecId")
                .arg(columns, def.name, scope.where());
        // Days from one to another: a number taken again (the carry-forward's 0) by date.
        const QString byDate = scope.from ? QStringLiteral(", d.DataRegistrazione") : QString();
        if (def.name == QLatin1String("Movimenti"))
            return QStringLiteral("SELECT %1 FROM Movimenti %2 ORDER BY NumeroRegistrazione%3")
                .arg(columns, scope.where(), QString(byDate).remove(QLatin1String("d.")));
        // The day's rows reached through the day's headers by the registration's key, as the
        // closing reads them: SQLite keeps the tables of a CROSS JOIN in the order written, and
        // MATERIALIZED keeps PostgreSQL from reading the table by the day's conditions instead.
        return QStringLiteral("WITH d AS MATERIALIZED (SELECT Cassa, NumeroRegistrazione, "
                              "DataRegistrazione FROM Movimenti %3) SELECT %1 FROM d CROSS JOIN "
                              "%2 t WHERE t.Cassa = d.Cassa AND t.NumeroRegistrazione = "
                              "d.NumeroRegistrazione AND t.DataRegistrazione = d.DataRegistrazione "
                              "ORDER BY d.NumeroRegistrazione%4, t.RecId")
            .arg(walkedNames(def, QStringLiteral("t.")).join(QLatin1String(", ")), def.name,
                 scope.where(), byDate);
    }

    store::RowStream m_stream;
    const bool m_nullsFirst;
    bool m_atEnd = true;
    Key m_key;
};

// Bytes into a buffer that keeps its room.
void assign(QByteArray *to, QByteArrayView bytes)
{
    to->resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), to->begin());
}

struct Link
{
    int sequence = 0;
    QByteArray previous;
    QByteArray seal;
    bool later = false;
    int version = 1;
};

// The seals (of the scope) by registration, each registration's in chain order.
class LinkScan
{
public:
    LinkScan(Database &db, const Scope &scope, bool nullsFirst)
        : m_db(db),
          m_stream(db,
                   QStringLiteral("SELECT Cassa, NumeroRegistrazione, DataRegistrazione, "
                                  "Progressivo, SigilloPrecedente, Sigillo, SigillatoDopo, "
                                  "Versione FROM SigilliRegistrazioni %1 ORDER BY Cassa, "
                                  "NumeroRegistrazione, DataRegistrazione, Progressivo")
                       .arg(scope.where()),
                   scope.values(db), QStringLiteral("Lettura dei sigilli"), scope.fetch()),
          m_nullsFirst(nullsFirst)
    {
        advance();
    }
    bool atEnd() const { return m_atEnd; }
    const Key &key() const { return m_key; }
    // The links under the key into links, their room kept from one registration to the next.
    void take(const Key &key, std::vector<Link> *links)
    {
        using Kind = store::RowStream::Kind;
        size_t taken = 0;
        while (!m_atEnd && m_key.compare(key, m_nullsFirst) == 0) {
            if (links->size() == taken)
                links->emplace_back();
            Link &link = (*links)[taken++];
            link.sequence = int(m_stream.integer(3));
            assign(&link.previous, m_stream.text(4));
            assign(&link.seal, m_stream.text(5));
            link.later =
                m_stream.kind(6) == Kind::Integer
                    ? m_stream.integer(6) != 0
                    : m_db.fromStored({QString(), FieldType::Logical, 0}, m_stream.value(6))
                          .toBool();
            link.version = m_stream.kind(7) == Kind::Null ? 1 : int(m_stream.integer(7));
            advance();
        }
        links->resize(taken);
    }

private:
    void advance()
    {
        m_atEnd = !m_stream.next();
        if (!m_atEnd)
            readKey(m_stream, 0, &m_key);
    }
    Database &m_db;
    store::RowStream m_stream;
    const bool m_nullsFirst;
    bool m_atEnd = true;
    Key m_key;
};

const QString RowsBroken =
    QStringLiteral("le righe della registrazione non corrispondono al suo sigillo (righe o "
                   "sigillo modificati dopo la registrazione)");

// Whether links hold the seals of their texts, one hash kept for all of them.
class SealMatch
{
public:
    // The link's seal is that of the text chained to its previous seal, opened by the link's own
    // line when it has one.
    bool holds(const Link &link, bool header, QByteArrayView text)
    {
        m_hash.start();
        m_hash.add(link.previous);
        m_hash.add("\n");
        if (header) {
            char line[40];
            m_hash.add(QByteArrayView(line, sealHeaderInto(line, link.sequence, link.later)));
        }
        m_hash.add(text);
        unsigned char digest[Sha256::Size];
        m_hash.finish(digest);
        // As sealOf() writes it: 64 lower-case hexadecimal digits.
        if (link.seal.size() != 2 * Sha256::Size)
            return false;
        constexpr char hex[] = "0123456789abcdef";
        for (int i = 0; i < Sha256::Size; ++i) {
            const unsigned char byte = digest[i];
            if (link.seal[2 * i] != hex[byte >> 4] || link.seal[2 * i + 1] != hex[byte & 15])
                return false;
        }
        return true;
    }

private:
    Sha256 m_hash;
};

// One registration's rows as the walk reads them: their text by the current rule, made once
// for all its links, with where each ledger row's line begins (and, last, where the text ends);
// the fault when a value was refused; the rows themselves only for a seal of the first rule.
struct WalkedRows
{
    bool header = false;
    std::string text;
    QList<qsizetype> ledgerLines;
    qsizetype ledgerRows = 0;
    QString refused;
    bool keepRows = false;
    QList<QList<QVariantList>> rows;
};

// The seals of one desk verified from the rows the walk reads, registration by registration.
class DeskVerification
{
public:
    DeskVerification(Database &db, int desk, const std::optional<QDate> &day)
        : m_db(db), m_desk(desk), m_day(day)
    {
        const store::TableDef &movimenti = *find(QStringLiteral("Movimenti"));
        m_stornoColumn = sealedColumns(movimenti, SealVersion).indexOf(movimenti.indexOf("Storno"));
        m_descriptionColumn = sealedColumns(movimenti, SealVersion)
                                  .indexOf(movimenti.indexOf("DescrizioneOperazione"));
        m_stornatoColumn = int(sealedColumns(movimenti, SealVersion).size());
        for (const QString &name : SealedTables) {
            const store::TableDef *def = find(name);
            m_defs << def;
            m_names.push_back(def->name.toStdString());
            m_columns << sealedColumns(*def, SealVersion);
            m_firstRuleColumns << sealedColumns(*def, 1);
        }
    }

    int desk() const { return m_desk; }
    const SealCheck &check() const { return m_check; }

    // A row of sealed table t of the registration under the key, the stream at it.
    void row(const Key &key, int t, const store::RowStream &row, WalkedRows *rows)
    {
        if (t == 0) // the header: one, its key being Movimenti's own
            noteReversal(key, row);
        if (rows->keepRows)
            rows->rows[t] << row.row();
        if (t == Ledger)
            ++rows->ledgerRows;
        if (!rows->header || !rows->refused.isEmpty())
            return;
        if (t == Ledger)
            rows->ledgerLines << qsizetype(rows->text.size());
        if (!appendRow(rows->text, t, row, &rows->refused))
            fault(key, rows->refused);
    }

    // The registration's rows all read: held against its links.
    void registration(const Key &key, WalkedRows &rows, const std::vector<Link> &links)
    {
        m_check.links += int(links.size());
        if (!rows.header) {
            fault(key, QStringLiteral("registrazione sigillata assente dai libri (cancellata)"),
                  links.front().sequence);
            return;
        }
        rows.ledgerLines << qsizetype(rows.text.size());
        ++m_check.registrations;
        m_check.highestNumber = std::max<int>(m_check.highestNumber, int(key.number));
        m_check.head = {int(key.number), dateOf(key), links.empty() ? 0 : links.back().sequence,
                        links.empty() ? QString() : QString::fromLatin1(links.back().seal)};
        if (links.empty()) {
            fault(key, QStringLiteral("registrazione senza sigillo (\"deskadmin seal\" sigilla "
                                      "quelle registrate prima dei sigilli)"));
            return;
        }
        const Link &main = links.front();
        if (main.later)
            m_check.sealedLater << int(key.number);
        // The later links each cover one ledger entry, the registration's last ones.
        const qsizetype appended = qsizetype(links.size()) - 1;
        const qsizetype ledgerRows = rows.ledgerRows;
        for (size_t i = 1; i < links.size(); ++i)
            if (links[i].version < 2) {
                fault(key, QStringLiteral("registrazione sigillata più volte"), links[i].sequence);
                return;
            }
        if (appended > ledgerRows) {
            fault(key,
                  QStringLiteral("sigilli di scritture contabili senza la loro scrittura "
                                 "(righe di Coge cancellate)"),
                  links.back().sequence);
            return;
        }
        if (!rows.refused.isEmpty())
            return; // the value refused is named already
        const QByteArrayView text(rows.text.data(), qsizetype(rows.text.size()));
        const qsizetype firstAppended = ledgerRows - appended;
        checkLink(key, main,
                  main.version >= 2 ? text.first(rows.ledgerLines[firstAppended])
                                    : QByteArrayView(firstRuleRowsText(rows.rows)));
        for (qsizetype r = firstAppended; r < ledgerRows; ++r)
            checkLink(
                key, links[r - firstAppended + 1],
                text.sliced(rows.ledgerLines[r], rows.ledgerLines[r + 1] - rows.ledgerLines[r]));
    }

    // The link a recorded closing (of a day, or of a month or year) left in the chain: it names
    // the closing, unchanged.
    void closingTaken(const Key &key, const std::vector<Link> &links)
    {
        m_check.links += int(links.size());
        const bool period = -key.number > PeriodClosingLinks;
        const int number = int(period ? -key.number - PeriodClosingLinks : -key.number);
        const QByteArray text = period ? periodClosingTakenText(number) : closingTakenText(number);
        int &highest = period ? m_check.highestPeriodClosing : m_check.highestClosing;
        for (const Link &link : links) {
            if (!m_seals.holds(link, true, text))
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

    // Once the desk is read: its reversals paired and its chain followed.
    SealCheck finish()
    {
        pairReversals();
        verifyChain();
        return m_check;
    }

    static inline const int Ledger = int(SealedTables.size()) - 1; // Coge, the last sealed table

private:
    void fault(const Key &key, const QString &what, int sequence = 0)
    {
        m_check.faults << SealFault{m_desk, int(key.number), dateOf(key), what, sequence};
    }

    // The line of a streamed row by the current rule: the table, then each value.
    bool appendRow(std::string &out, int t, const store::RowStream &row, QString *refused)
    {
        const store::TableDef &def = *m_defs[t];
        const QList<int> &columns = m_columns[t];
        out += m_names[t];
        for (int i = 0; i < columns.size(); ++i) {
            const FieldDef &field = def.fields[columns[i]];
            out += '|';
            QString why;
            if (!appendStored(out, field, row, i, &why)) {
                *refused = refusedValue(def, field, row.value(i), why);
                return false;
            }
        }
        out += '\n';
        return true;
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

    void checkLink(const Key &key, const Link &link, QByteArrayView rowsText)
    {
        if (!m_seals.holds(link, link.version >= 2, rowsText))
            fault(key, RowsBroken, link.sequence);
    }

    bool logical(const store::RowStream &row, int column) const
    {
        if (row.kind(column) == store::RowStream::Kind::Integer)
            return row.integer(column) != 0;
        return m_db.fromStored({QString(), FieldType::Logical, 0}, row.value(column)).toBool();
    }

    // Storno and Stornato as the header holds them, for pairing once the desk is read.
    void noteReversal(const Key &key, const store::RowStream &header)
    {
        if (logical(header, m_stornatoColumn))
            m_reversed.insert(key);
        if (!logical(header, m_stornoColumn))
            return;
        const int named = reversedNumber(header.value(m_descriptionColumn).toString());
        if (named == 0)
            fault(key, QStringLiteral("storno che non nomina la registrazione che annulla"));
        else
            m_reversals[Key{key.desk, named, key.date, key.nulls & ~2}] << int(key.number);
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
        const Scope scope{m_desk, m_day};
        store::RowStream chain(
            m_db,
            QStringLiteral("SELECT Cassa, NumeroRegistrazione, DataRegistrazione, Progressivo, "
                           "SigilloPrecedente, Sigillo FROM SigilliRegistrazioni %1 ORDER BY "
                           "Progressivo")
                .arg(scope.where()),
            scope.values(m_db), QStringLiteral("Lettura dei sigilli"), scope.fetch());
        int lastSequence = 0;
        QByteArray lastSeal;
        Key key;
        while (chain.next()) {
            const int sequence = int(chain.integer(3));
            const QByteArrayView previous = chain.text(4);
            std::optional<QByteArray> before;
            if (sequence == lastSequence + 1 && (lastSequence > 0 || !m_day))
                before = lastSeal;
            else
                before = sealBefore(sequence);
            if (!before || *before != previous) {
                readKey(chain, 0, &key);
                if (!before)
                    fault(key,
                          QStringLiteral("catena dei sigilli interrotta: manca il sigillo n. %1 "
                                         "che la precede")
                              .arg(sequence - 1),
                          sequence);
                else
                    fault(key,
                          QStringLiteral("catena dei sigilli interrotta: il sigillo precedente "
                                         "registrato non è quello della registrazione che "
                                         "precede"),
                          sequence);
            }
            lastSequence = sequence;
            const QByteArrayView seal = chain.text(5);
            lastSeal.resize(seal.size());
            std::copy(seal.begin(), seal.end(), lastSeal.begin());
        }
    }

    // The seal before a link, read from the books when the link is the first one read.
    std::optional<QByteArray> sealBefore(int sequence)
    {
        if (sequence == 1)
            return QByteArray();
        const QVariantList seal =
            m_db.readRow(QStringLiteral("SELECT Sigillo FROM SigilliRegistrazioni WHERE "
                                        "Cassa = ? AND Progressivo = ?"),
                         {m_desk, sequence - 1});
        if (seal.isEmpty())
            return std::nullopt;
        return seal[0].toString().toUtf8();
    }

    Database &m_db;
    const int m_desk;
    const std::optional<QDate> m_day;
    SealCheck m_check;
    // By sealed table: its definition, its name, the columns the current rule and the first rule
    // seal.
    QList<const store::TableDef *> m_defs;
    std::vector<std::string> m_names;
    QList<QList<int>> m_columns;
    QList<QList<int>> m_firstRuleColumns;
    int m_stornoColumn = 0;
    int m_descriptionColumn = 0;
    int m_stornatoColumn = 0;
    std::set<Key> m_reversed;
    std::map<Key, QList<int>> m_reversals; // the registration named -> the reversals naming it
    SealMatch m_seals;
};

// The walk: every sealed table and the seals read once, side by side in key order, one
// registration at a time; the seals of the desks asked for verified, every row handed to the
// visitor.
class BooksWalk
{
public:
    BooksWalk(Database &db, const Scope &scope) : m_db(db), m_scope(scope) {}

    std::map<int, SealCheck> run(const QList<int> &sealedDesks, RegistrationRowsVisitor *visitor,
                                 const std::function<void(int, int)> &progress)
    {
        const bool nullsFirst = m_db.driver() == store::Driver::Sqlite;
        std::vector<std::unique_ptr<TableScan>> tables;
        QStringList walked = SealedTables;
        if (visitor)
            walked += visitor->walkedTables();
        for (const QString &name : walked)
            tables.push_back(std::make_unique<TableScan>(m_db, *find(name), m_scope, nullsFirst));
        // The rows alone, for a visitor: no seal read.
        std::optional<LinkScan> links;
        if (!sealedDesks.isEmpty())
            links.emplace(m_db, m_scope, nullsFirst);
        std::map<int, SealCheck> checks;
        std::unique_ptr<DeskVerification> desk; // of the desk being read, when asked for
        qint64 deskRead = std::numeric_limits<qint64>::min();
        std::vector<Link> keyLinks;
        WalkedRows rows;
        rows.rows.resize(SealedTables.size());
        rows.text.reserve(8192);
        Key key;
        for (;;) {
            const Key *next = !links || links->atEnd() ? nullptr : &links->key();
            for (const auto &table : tables)
                if (!table->atEnd() && (!next || table->key().compare(*next, nullsFirst) < 0))
                    next = &table->key();
            if (!next)
                break;
            key = *next;
            const qint64 deskOf = (key.nulls & 1) ? std::numeric_limits<qint64>::min() : key.desk;
            if (deskOf != deskRead) {
                if (desk)
                    checks[desk->desk()] = desk->finish();
                desk.reset();
                deskRead = deskOf;
                if (!(key.nulls & 1) && sealedDesks.contains(int(key.desk)))
                    desk = std::make_unique<DeskVerification>(m_db, int(key.desk), m_scope.day);
            }
            if (links)
                links->take(key, &keyLinks);
            rows.header = false;
            rows.text.clear(); // its room kept for the next
            rows.ledgerLines.clear();
            rows.ledgerRows = 0;
            rows.refused.clear();
            rows.keepRows = desk && !keyLinks.empty() && keyLinks.front().version < 2;
            for (auto &tableRows : rows.rows)
                tableRows.clear();
            for (int t = 0; t < int(tables.size()); ++t)
                for (TableScan &table = *tables[t]; table.at(key); table.advance()) {
                    rows.header = rows.header || t == 0;
                    if (desk && t < SealedTables.size())
                        desk->row(key, t, table.row(), &rows);
                    if (visitor)
                        visitor->row(t, table.row());
                }
            if (desk) {
                if (key.number < 0 && !keyLinks.empty())
                    desk->closingTaken(key, keyLinks);
                else if (rows.header || !keyLinks.empty())
                    desk->registration(key, rows, keyLinks);
                if (progress && rows.header && desk->check().registrations % 50000 == 0)
                    progress(int(key.desk), desk->check().registrations);
            }
            if (visitor)
                visitor->registrationEnd(walkedKey(key), rows.header);
        }
        if (desk)
            checks[desk->desk()] = desk->finish();
        return checks;
    }

private:
    Database &m_db;
    const Scope m_scope;
};

} // namespace

QDate WalkedKey::day() const
{
    return dateOf(date);
}

const QStringList &sealedTableNames()
{
    return SealedTables;
}

QStringList walkedNames(const store::TableDef &def, const QString &prefix)
{
    QStringList names = sealedNames(def, prefix);
    if (def.name == QLatin1String("Movimenti"))
        names << prefix + QStringLiteral("Stornato");
    return names;
}

std::map<int, SealCheck> verifyBooksSeals(const QList<int> &desks, RegistrationRowsVisitor &visitor,
                                          const std::function<void(int, int)> &progress)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    std::map<int, SealCheck> checks = BooksWalk(db, Scope{}).run(desks, &visitor, progress);
    for (int desk : desks)
        checks.try_emplace(desk); // a desk without a row: nothing to verify
    return checks;
}

SealCheck verifySeals(int desk, std::optional<QDate> day, const std::function<void(int)> &progress)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    std::map<int, SealCheck> checks =
        BooksWalk(db, Scope{desk, day}).run({desk}, nullptr, [&](int, int done) {
            if (progress)
                progress(done);
        });
    return checks[desk];
}

SealCheck verifyDaySeals(int desk, const QDate &day, RegistrationRowsVisitor &visitor)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    std::map<int, SealCheck> checks = BooksWalk(db, Scope{desk, day}).run({desk}, &visitor, {});
    return checks[desk];
}

void walkRegistrations(int desk, const QDate &from, const QDate &to, std::optional<int> upTo,
                       RegistrationRowsVisitor &visitor)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    Scope scope{desk, to, std::nullopt, upTo};
    if (from != to)
        scope.from = from;
    BooksWalk(db, scope).run({}, &visitor, {});
}

} // namespace desk::posting
