/*
 * Chains recorded closings desk by desk in order of number and later recomputes that chain from
 * the rows as they stand. Sealing and checking build the text to hash with the same helper, so a
 * seal can be recomputed once its version, later mark and previous seal are read back from beside
 * it. The table pair handed from method to method picks the chain being worked on. Sealing here
 * reads the closing back from the books, so its row must be written first; where the books' own
 * function does the writing, the seal line is built from the values instead.
 */
#include "ClosingSeal.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QJsonDocument>

#include <map>

namespace desk::closedesk {

using store::Database;
using store::FondoDat;

namespace {

// The text of a closing's seal by the rule of its version; from version 2 opened by the seal's
// own line (its number and "sealed later" mark).
QByteArray closingText(const ClosingTables &tables, int desk, int number, int version, bool later)
{
    const QByteArray row = posting::sealedRowsText(
        QString::fromLatin1(tables.closings), QStringLiteral("Cassa = ? AND NumeroChiusura = ?"),
        {desk, number}, version);
    // Version 1 hashes the row alone. From version 2 the later mark is part of the text, so
    // flipping it in the seals table also breaks the seal.
    return version >= 2 ? posting::sealHeader(number, later, version) + row : row;
}

// The link goes to the highest sealed number below this one, not to number - 1, so gaps are
// allowed: with 3 sealed and 4 never used, 5 chains to 3.
void seal(const ClosingTables &tables, int desk, int number, bool later)
{
    Database &db = Database::of(FondoDat);
    const QString seals = QString::fromLatin1(tables.seals);
    const QVariantList last =
        db.readRow(QStringLiteral("SELECT Sigillo FROM %1 WHERE Cassa = ? AND "
                                  "NumeroChiusura < ? ORDER BY NumeroChiusura DESC LIMIT 1")
                       .arg(seals),
                   {desk, number});
    // A desk's first seal has no predecessor: it is hashed with an empty previous seal and stored
    // with NULL there, which the check reads back as empty text.
    const QString previous = last.isEmpty() ? QString() : last[0].toString();
    const store::FieldDef laterField{QStringLiteral("SigillatoDopo"), store::FieldType::Logical, 0};
    db.write(QStringLiteral("INSERT INTO %1 (Cassa, NumeroChiusura, SigilloPrecedente, "
                            "Sigillo, SigillatoDopo, Versione) VALUES (?, ?, ?, ?, ?, ?)")
                 .arg(seals),
             {desk, number, previous.isEmpty() ? QVariant() : QVariant(previous),
              posting::sealOf(previous,
                              closingText(tables, desk, number, store::ClosingSealVersion, later)),
              db.toStored(laterField, later), store::ClosingSealVersion});
}

} // namespace

void sealClosing(int desk, int number, const ClosingTables &tables)
{
    seal(tables, desk, number, false);
}

bool writeSealedClosing(const ClosingTables &tables, const char *function, int desk, int number,
                        const QList<std::pair<QString, QVariant>> &row)
{
    Database &db = Database::of(FondoDat);
    const QString closings = QString::fromLatin1(tables.closings);
    // Both ways must run in the caller's transaction, or a closing could stay in the books without
    // its seal.
    if (db.functionExists(QLatin1String(function))) {
        const store::TableDef &def = *store::Schema::find(closings);
        // Fields that the given row does not name stay null in the stored values.
        QVariantList stored(def.fields.size());
        for (const auto &[field, value] : row) {
            // The index addresses the list directly, so each field given must be a column of the
            // closings table.
            const int i = def.indexOf(field);
            stored[i] = db.toStored(def.fields[i], value);
        }
        // The row and its seal line come from the same converted values, because the seal has to
        // match the row as the table will hold it.
        store::callBooksFunction(
            db, function,
            {desk, number,
             QString::fromUtf8(QJsonDocument(store::storedRowJson(def, stored, 2))
                                   .toJson(QJsonDocument::Compact)),
             posting::sealedLine(def, stored, store::ClosingSealVersion)});
        return true;
    }
    store::Table written(QString::fromLatin1(FondoDat), closings);
    written.openForAppend();
    written.append();
    for (const auto &[field, value] : row)
        written.setValue(field, value);
    // The row has to be posted before sealing, which selects it again by desk and number.
    written.post();
    written.close();
    sealClosing(desk, number, tables);
    return false;
}

int sealUnsealedClosings()
{
    Database &db = Database::of(FondoDat);
    // One transaction covers both kinds of closing, and the count is returned after the commit.
    store::Transaction transaction(db);
    int sealed = 0;
    for (const ClosingTables &tables : {DayClosingTables, PeriodClosingTables}) {
        // The numbers are gathered first and sealed after the read ends, since sealing inserts
        // into the table this query tests. Ascending order matters: with 1, 2 and 3 unsealed, 2
        // needs the seal just made for 1.
        QList<std::pair<int, int>> unsealed;
        db.read(QStringLiteral("SELECT c.Cassa, c.NumeroChiusura FROM %1 c WHERE NOT EXISTS "
                               "(SELECT 1 FROM %2 s WHERE s.Cassa = c.Cassa AND "
                               "s.NumeroChiusura = c.NumeroChiusura) ORDER BY c.Cassa, "
                               "c.NumeroChiusura")
                    .arg(QLatin1String(tables.closings), QLatin1String(tables.seals)),
                {}, [&](const QVariantList &row) {
                    unsealed << std::pair{row[0].toInt(), row[1].toInt()};
                });
        for (const auto &[desk, number] : unsealed)
            seal(tables, desk, number, true);
        sealed += int(unsealed.size());
    }
    transaction.commit();
    return sealed;
}

ClosingSealCheck verifyClosingSeals(int desk, const ClosingTables &tables)
{
    Database &db = Database::of(FondoDat);
    // Closings, seals and the rows reread one by one must come from the same moment, or a closing
    // recorded meanwhile could look unsealed.
    const store::ReadSnapshot snapshot(db);
    ClosingSealCheck check;
    std::map<int, bool> closings; // number -> not yet matched by a seal
    db.read(QStringLiteral("SELECT NumeroChiusura FROM %1 WHERE Cassa = ?")
                .arg(QLatin1String(tables.closings)),
            {desk}, [&](const QVariantList &row) { closings[row[0].toInt()] = true; });
    const auto fault = [&](int number, const QString &what) {
        check.faults << ClosingSealFault{desk, number, what};
    };
    struct SealRow
    {
        int number;
        QString previous;
        QString sealed;
        bool later;
        int version;
    };
    QList<SealRow> seals;
    const store::FieldDef logical{QString(), store::FieldType::Logical, 0};
    db.read(QStringLiteral("SELECT NumeroChiusura, SigilloPrecedente, Sigillo, SigillatoDopo, "
                           "Versione FROM %1 WHERE Cassa = ? ORDER BY NumeroChiusura")
                .arg(QLatin1String(tables.seals)),
            {desk}, [&](const QVariantList &row) {
                // A seal row with no version is checked by the rule of version 1.
                seals << SealRow{row[0].toInt(), row[1].toString(), row[2].toString(),
                                 db.fromStored(logical, row[3]).toBool(),
                                 row[4].isNull() ? 1 : row[4].toInt()};
            });
    QString before;
    for (const auto &[number, previous, sealed, later, version] : seals) {
        // Each stored link is compared with the seal stored just before it. If the seal of 2 is
        // removed, 3 still names it while the last one seen is that of 1, so 3 is reported.
        if (previous != before)
            fault(number, QStringLiteral("catena dei sigilli delle chiusure interrotta: il "
                                         "sigillo precedente registrato non è quello della "
                                         "chiusura che precede"));
        // The stored seal is carried on, not a recomputed one, so a change to closing 2 is
        // reported at 2 and does not spread to 3. Moving on before the lookup also keeps the chain
        // whole past a deleted closing.
        before = sealed;
        const auto closing = closings.find(number);
        if (closing == closings.end()) {
            fault(number, QStringLiteral("chiusura sigillata assente dai libri (cancellata)"));
            continue;
        }
        closing->second = false;
        if (later)
            check.sealedLater << number;
        QByteArray text;
        // A row whose text cannot be built becomes a fault of that closing, and the remaining
        // seals are still checked.
        try {
            text = closingText(tables, desk, number, version, later);
        } catch (const store::StoreError &e) {
            fault(number, e.message());
            continue;
        }
        // The hash takes the previous seal stored in this row, so a broken link and a changed
        // closing are told apart.
        if (posting::sealOf(previous, text) != sealed)
            fault(number, QStringLiteral("la chiusura registrata non corrisponde al suo sigillo "
                                         "(modificata dopo la registrazione)"));
    }
    // Entries still true met no seal in the loop above; they are reported last, by ascending
    // number.
    for (const auto &[number, unsealed] : closings)
        if (unsealed)
            fault(number, QStringLiteral("chiusura senza sigillo (\"deskadmin seal\" sigilla "
                                         "quelle registrate prima dei sigilli)"));
    return check;
}

} // namespace desk::closedesk
