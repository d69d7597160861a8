/*
 * Turns the rows of a registration into one text, hashes that text together with the desk's
 * previous seal and stores the result as the next link of the desk's chain. The text has two
 * sources that must agree to the character: SealedRowsText reads rows back from the books, while
 * SealedLine and SealedLineAfterKey build it from values about to be stored. writeSeal adds a link
 * in either case. VerifySeals walks the links in Progressivo order, recomputes each hash from the
 * books and reports what does not match, so a change to the text format breaks the seals already
 * stored.
 */
#include "RegistrationSeal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Schema.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace desk::posting {

using store::Database;
using store::FieldDef;
using store::FieldType;
using store::FondoDat;
using store::Schema::find;

namespace {

// The tables holding a registration's rows, in the order the posting writes them.
const QStringList SealedTables{"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni"};

const QString SealTable = QStringLiteral("SigilliRegistrazioni");

// Conditions on DataRegistrazione bind the date in the form the engine stores, so that it compares
// equal to the column.
QVariant storedDate(const Database &db, const QDate &date)
{
    return db.toStored(FieldDef{QStringLiteral("DataRegistrazione"), FieldType::Date, 0}, date);
}

// One value as the same text on both engines; separators inside texts are escaped, so no two
// different rows give the same line.
QString canonical(const FieldDef &field, const QVariant &value)
{
    // A null gives the same empty text as an empty string, and its separator is still written, so
    // the fields after it keep their places.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text: {
        QString text = value.toString();
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('|'), QLatin1String("\\|"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return text;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        // The shortest digits that read back as the same double, so 12.50 gives 12.5 whatever the
        // engine printed.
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

// Binds the values by position to the statement the database keeps for this SQL text. The
// reference is to that kept statement, not to a copy, so callers read what they need and then call
// finish().
QSqlQuery &run(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = db.kept(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        db.fail(sql, q.lastError());
    return q;
}

// The fields a seal covers: all but the mark a later reversal sets on the registration it
// cancels (Stornato). That reversal is sealed in its own turn and names the registration, so the
// mark is answered for by the chain without breaking the seal of the registration it lands on.
bool isUnsealed(const store::TableDef &def, const FieldDef &field)
{
    return def.name == QLatin1String("Movimenti") && field.name == QLatin1String("Stornato");
}

// The order of the table definition is the order of the fields in the sealed text. Adding,
// removing or moving a field there changes the text of rows already sealed, and their seals stop
// matching.
QList<FieldDef> sealedFields(const store::TableDef &def)
{
    QList<FieldDef> fields;
    for (const FieldDef &field : def.fields)
        if (!isUnsealed(def, field))
            fields << field;
    return fields;
}

// Selects the same fields in the same order as sealedFields, because the reader pairs column i
// with field i. RecId fixes the row order, without which the same rows could give another hash.
QString rowsSql(const store::TableDef &def, const QString &where)
{
    QStringList fields;
    for (const FieldDef &field : sealedFields(def))
        fields << field.name;
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY RecId")
        .arg(fields.join(QLatin1String(", ")), def.name, where);
}

struct ChainEnd
{
    int sequence = 0; // Progressivo of the desk's last seal; 0: none yet
    QString seal;
};

// Finds the link with the highest Progressivo of the desk. With no link yet, the defaults stand:
// sequence 0 and an empty seal, so the first link written gets number 1.
ChainEnd chainEnd(Database &db, int desk)
{
    QSqlQuery &q = run(db,
                       QStringLiteral("SELECT Progressivo, Sigillo FROM SigilliRegistrazioni "
                                      "WHERE Cassa = ? ORDER BY Progressivo DESC LIMIT 1"),
                       {desk});
    ChainEnd end;
    if (q.next())
        end = {q.value(0).toInt(), q.value(1).toString()};
    q.finish();
    return end;
}

} // namespace

// Each row gives one line: the table name, then a separator and a value per sealed field. A row of
// table T holding 7, null and a|b reads T|7||a\|b. The table must be one the schema defines, as
// its definition is used directly.
QByteArray SealedRowsText(const QString &table, const QString &where, const QVariantList &values)
{
    Database &db = Database::of(FondoDat);
    const store::TableDef &def = *find(table);
    const QList<FieldDef> fields = sealedFields(def);
    QSqlQuery &q = run(db, rowsSql(def, where), values);
    QString text;
    while (q.next()) {
        text += def.name;
        for (int i = 0; i < fields.size(); ++i)
            text += QLatin1Char('|') + canonical(fields[i], db.fromStored(fields[i], q.value(i)));
        text += QLatin1Char('\n');
    }
    q.finish();
    return text.toUtf8();
}

// Joins the lines of the five tables for one desk, number and date. A table with no rows for the
// key adds nothing. The date belongs to the key because carry-forwards share the number 0.
QByteArray SealedText(const SealedRegistration &registration)
{
    const QVariantList key{registration.desk, registration.number,
                           storedDate(Database::of(FondoDat), registration.date)};
    QByteArray text;
    for (const QString &table : SealedTables)
        text += SealedRowsText(table,
                               QStringLiteral("Cassa = ? AND NumeroRegistrazione = ? AND "
                                              "DataRegistrazione = ?"),
                               key);
    return text;
}

namespace {

// A value as this posting stored it: a date or a time stored as text is already in its
// canonical form, which reading it back would only make again.
QString canonicalOfWritten(const Database &db, const FieldDef &field, const QVariant &stored)
{
    const bool clockText = field.type == FieldType::Date || field.type == FieldType::Time;
    if (clockText && stored.typeId() == QMetaType::QString)
        return stored.toString();
    return canonical(field, db.fromStored(field, stored));
}

// The fields of a written row from the first given on, each after a separator.
QString fieldsText(const store::TableDef &def, const QVariantList &storedRow, int first)
{
    const Database &db = Database::of(FondoDat);
    QString text;
    text.reserve(24 * def.fields.size());
    // The index runs over both the definition and the stored row, so the row must hold a value for
    // each field in definition order, Stornato included, even though that one is then skipped.
    for (int i = first; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        if (isUnsealed(def, field))
            continue;
        text += QLatin1Char('|');
        text += canonicalOfWritten(db, field, storedRow.value(i));
    }
    return text;
}

} // namespace

// Must equal the line SealedRowsText gives once the row is read back from the books; otherwise a
// seal made from it fails in VerifySeals.
QString SealedLine(const store::TableDef &def, const QVariantList &storedRow)
{
    return def.name + fieldsText(def, storedRow, 0) + QLatin1Char('\n');
}

// Leaves out the table name, the first three fields and the closing newline, which the caller has
// to supply. For a row a, b, c, d, e it gives |d|e.
QString SealedLineAfterKey(const store::TableDef &def, const QVariantList &storedRow)
{
    return fieldsText(def, storedRow, 3);
}

// The newline marks where the previous seal ends and the rows begin, since hexadecimal digits
// never contain one. For the first link the previous seal is empty and the hashed data starts with
// that newline.
QString SealOf(const QString &previousSeal, const QByteArray &sealedText)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previousSeal.toLatin1());
    hash.addData("\n");
    hash.addData(sealedText);
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

// Reads the chain's end and then inserts the link after it. The caller's transaction must keep
// other writers off the desk's chain between the two steps, or both would take the same
// Progressivo.
void writeSeal(const SealedRegistration &registration, SealMoment moment,
               const QByteArray &sealedText)
{
    Database &db = Database::of(FondoDat);
    const ChainEnd end = chainEnd(db, registration.desk);
    const QString seal = SealOf(end.seal, sealedText);
    const FieldDef later{QStringLiteral("SigillatoDopo"), FieldType::Logical, 0};
    // The first link stores a null SigilloPrecedente. Read back, it is an empty text, which equals
    // what sealBefore returns for sequence 1.
    db.write(QStringLiteral("INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, "
                            "NumeroRegistrazione, DataRegistrazione, SigilloPrecedente, Sigillo, "
                            "SigillatoDopo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {registration.desk, end.sequence + 1, registration.number,
              storedDate(db, registration.date),
              end.seal.isEmpty() ? QVariant() : QVariant(end.seal), seal,
              db.toStored(later, moment == SealMoment::Later)});
}

} // namespace

// Reads the rows back from the books, so they must all be written before this call; a row added
// afterwards is not covered by the seal.
void SealRegistration(const SealedRegistration &registration, SealMoment moment)
{
    writeSeal(registration, moment, SealedText(registration));
}

// Takes the text from the caller instead of reading the rows again. It must be what SealedText
// would return, with tables and rows in the same order, because VerifySeals compares against that.
void SealWrittenRegistration(const SealedRegistration &registration, const QByteArray &sealedText)
{
    writeSeal(registration, SealMoment::AtPosting, sealedText);
}

// Collects the keys first and seals them afterwards, since each new seal changes the table the NOT
// EXISTS condition reads. The inner block also ends the query before the writing starts.
int SealUnsealedRegistrations()
{
    Database &db = Database::of(FondoDat);
    store::Transaction transaction(db);
    QList<SealedRegistration> unsealed;
    {
        QSqlQuery q(db.connection());
        // A registration counts as sealed only when desk, number and date all match. The ORDER BY
        // decides the order in which the links join each desk's chain.
        if (!q.exec(QStringLiteral(
                "SELECT m.Cassa, m.NumeroRegistrazione, m.DataRegistrazione FROM Movimenti m "
                "WHERE NOT EXISTS (SELECT 1 FROM SigilliRegistrazioni s WHERE s.Cassa = m.Cassa "
                "AND s.NumeroRegistrazione = m.NumeroRegistrazione AND s.DataRegistrazione = "
                "m.DataRegistrazione) ORDER BY m.Cassa, m.NumeroRegistrazione, "
                "m.DataRegistrazione")))
            db.fail(QStringLiteral("Lettura delle registrazioni senza sigillo"), q.lastError());
        const FieldDef dateField{QStringLiteral("DataRegistrazione"), FieldType::Date, 0};
        while (q.next())
            unsealed << SealedRegistration{q.value(0).toInt(), q.value(1).toInt(),
                                           db.fromStored(dateField, q.value(2)).toDate()};
    }
    for (const SealedRegistration &registration : unsealed)
        SealRegistration(registration, SealMoment::Later);
    transaction.commit();
    return int(unsealed.size());
}

namespace {

// One stored link. The field previous is what the link itself recorded, to be compared with the
// seal actually held by the link before it.
struct SealRow
{
    int sequence = 0;
    SealedRegistration registration;
    QString previous;
    QString seal;
};

// The placeholders here and the values from registrationValues must keep the same order, desk
// first and then the day, because they are bound by position.
QString registrationWhere(const std::optional<QDate> &day)
{
    return day ? QStringLiteral("Cassa = ? AND DataRegistrazione = ?")
               : QStringLiteral("Cassa = ?");
}

QVariantList registrationValues(const Database &db, int desk, const std::optional<QDate> &day)
{
    QVariantList values{desk};
    if (day)
        values << storedDate(db, *day);
    return values;
}

// Reads all the links before any is checked, in chain order. Limited to a day, the list may skip
// sequence numbers that belong to other dates.
QList<SealRow> sealRows(Database &db, int desk, const std::optional<QDate> &day)
{
    const FieldDef dateField{QStringLiteral("DataRegistrazione"), FieldType::Date, 0};
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT Progressivo, NumeroRegistrazione, DataRegistrazione, "
                             "SigilloPrecedente, Sigillo FROM SigilliRegistrazioni WHERE %1 "
                             "ORDER BY Progressivo")
                  .arg(registrationWhere(day)));
    const QVariantList values = registrationValues(db, desk, day);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        db.fail(QStringLiteral("Lettura dei sigilli"), q.lastError());
    QList<SealRow> rows;
    while (q.next())
        rows << SealRow{q.value(0).toInt(),
                        {desk, q.value(1).toInt(), db.fromStored(dateField, q.value(2)).toDate()},
                        q.value(3).toString(),
                        q.value(4).toString()};
    return rows;
}

// The seal before a link of the chain, read from the books when the link is the first one read.
std::optional<QString> sealBefore(Database &db, int desk, int sequence)
{
    // The first link has no predecessor, so the answer is an empty seal. That differs from
    // nullopt, which means that a link which should exist is not there.
    if (sequence == 1)
        return QString();
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral(
        "SELECT Sigillo FROM SigilliRegistrazioni WHERE Cassa = ? AND Progressivo = ?"));
    q.bindValue(0, desk);
    q.bindValue(1, sequence - 1);
    if (!q.exec())
        db.fail(QStringLiteral("Lettura dei sigilli"), q.lastError());
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// The registrations of the desk (of the day): key -> whether a header is there.
std::map<std::pair<int, QDate>, bool> registrations(Database &db, int desk,
                                                    const std::optional<QDate> &day)
{
    const FieldDef dateField{QStringLiteral("DataRegistrazione"), FieldType::Date, 0};
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT NumeroRegistrazione, DataRegistrazione FROM Movimenti "
                             "WHERE %1")
                  .arg(registrationWhere(day)));
    const QVariantList values = registrationValues(db, desk, day);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        db.fail(QStringLiteral("Lettura delle registrazioni"), q.lastError());
    // True means that no seal has been met yet for the registration; VerifySeals sets it to false
    // at the first one.
    std::map<std::pair<int, QDate>, bool> found;
    while (q.next())
        found[{q.value(0).toInt(), db.fromStored(dateField, q.value(1)).toDate()}] = true;
    return found;
}

} // namespace

// Checks each link against the one before it, then its registration against the books, and last
// looks for registrations no link claimed. One registration can appear in several faults, for
// instance for a broken link and for changed rows.
QList<SealFault> VerifySeals(int desk, std::optional<QDate> day)
{
    Database &db = Database::of(FondoDat);
    auto headers = registrations(db, desk, day);
    QList<SealFault> faults;
    const auto fault = [&](const SealedRegistration &r, const QString &what) {
        faults << SealFault{r.desk, r.number, r.date, what};
    };
    std::optional<SealRow> last;
    for (const SealRow &row : sealRows(db, desk, day)) {
        // The seal in memory serves only when the numbers are adjacent. For a day holding links 5,
        // 6 and 9, link 6 is compared with 5 in memory, while 4 and 8 are read from the books.
        const std::optional<QString> before = last && last->sequence == row.sequence - 1
                                                  ? std::optional<QString>(last->seal)
                                                  : sealBefore(db, desk, row.sequence);
        if (!before)
            fault(row.registration,
                  QStringLiteral("catena dei sigilli interrotta: manca il sigillo n. %1 che "
                                 "la precede")
                      .arg(row.sequence - 1));
        else if (*before != row.previous)
            fault(row.registration,
                  QStringLiteral("catena dei sigilli interrotta: il sigillo precedente "
                                 "registrato non è quello della registrazione che precede"));
        // Set before the checks that may skip the rest, so the next link is still compared with
        // this one even when its registration is gone.
        last = row;
        const auto header = headers.find({row.registration.number, row.registration.date});
        if (header == headers.end()) {
            fault(row.registration,
                  QStringLiteral("registrazione sigillata assente dai libri (cancellata)"));
            continue;
        }
        if (!header->second) {
            fault(row.registration, QStringLiteral("registrazione sigillata più volte"));
            continue;
        }
        header->second = false;
        // Hashes with the previous seal recorded in this link, not the one found in the books. A
        // seal altered one link earlier is thus reported here as a broken link and not also as
        // changed rows.
        if (SealOf(row.previous, SealedText(row.registration)) != row.seal)
            fault(row.registration,
                  QStringLiteral("le righe della registrazione non corrispondono al suo "
                                 "sigillo (righe o sigillo modificati dopo la registrazione)"));
    }
    // Entries still true after the walk were matched by no seal.
    for (const auto &[key, unsealed] : headers)
        if (unsealed)
            fault({desk, key.first, key.second},
                  QStringLiteral("registrazione senza sigillo (\"deskadmin seal\" sigilla "
                                 "quelle registrate prima dei sigilli)"));
    return faults;
}

} // namespace desk::posting
