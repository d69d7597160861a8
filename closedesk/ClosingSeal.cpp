#include "ClosingSeal.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/StoreError.h"

#include <map>

namespace desk::closing {

using store::Database;
using store::FondoDat;

namespace {

// The text of a closing's seal by the rule of its version; from version 2 opened by the seal's
// own line (its number and "sealed later" mark).
QByteArray closingText(int cashDesk, int number, int version, bool later)
{
    const QByteArray row = posting::SealedRowsText(
        QStringLiteral("Chiusure"), QStringLiteral("Cassa = ? AND NumeroChiusura = ?"),
        {cashDesk, number}, version);
    return version >= 2 ? posting::SealHeader(number, later, version) + row : row;
}

void seal(int cashDesk, int number, bool later)
{
    Database &db = Database::of(FondoDat);
    const QVariantList last =
        db.readRow(QStringLiteral("SELECT Sigillo FROM SigilliChiusure WHERE Cassa = ? AND "
                                  "NumeroChiusura < ? ORDER BY NumeroChiusura DESC LIMIT 1"),
                   {cashDesk, number});
    const QString previous = last.isEmpty() ? QString() : last[0].toString();
    const store::FieldDef laterField{QStringLiteral("SigillatoDopo"), store::FieldType::Logical, 0};
    db.write(
        QStringLiteral("INSERT INTO SigilliChiusure (Cassa, NumeroChiusura, SigilloPrecedente, "
                       "Sigillo, SigillatoDopo, Versione) VALUES (?, ?, ?, ?, ?, ?)"),
        {cashDesk, number, previous.isEmpty() ? QVariant() : QVariant(previous),
         posting::SealOf(previous, closingText(cashDesk, number, store::ClosingSealVersion, later)),
         db.toStored(laterField, later), store::ClosingSealVersion});
}

} // namespace

void SealClosing(int cashDesk, int number)
{
    seal(cashDesk, number, false);
}

int SealUnsealedClosings()
{
    Database &db = Database::of(FondoDat);
    store::Transaction transaction(db);
    QList<std::pair<int, int>> unsealed;
    db.read(QStringLiteral("SELECT c.Cassa, c.NumeroChiusura FROM Chiusure c WHERE NOT EXISTS "
                           "(SELECT 1 FROM SigilliChiusure s WHERE s.Cassa = c.Cassa AND "
                           "s.NumeroChiusura = c.NumeroChiusura) ORDER BY c.Cassa, "
                           "c.NumeroChiusura"),
            {}, [&](const QVariantList &row) {
                unsealed << std::pair{row[0].toInt(), row[1].toInt()};
            });
    for (const auto &[cashDesk, number] : unsealed)
        seal(cashDesk, number, true);
    transaction.commit();
    return int(unsealed.size());
}

ClosingSealCheck VerifyClosingSeals(int cashDesk)
{
    Database &db = Database::of(FondoDat);
    const store::ReadSnapshot snapshot(db);
    ClosingSealCheck check;
    std::map<int, bool> closings; // number -> not yet matched by a seal
    db.read(QStringLiteral("SELECT NumeroChiusura FROM Chiusure WHERE Cassa = ?"), {cashDesk},
            [&](const QVariantList &row) { closings[row[0].toInt()] = true; });
    const auto fault = [&](int number, const QString &what) {
        check.faults << ClosingSealFault{cashDesk, number, what};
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
                           "Versione FROM SigilliChiusure WHERE Cassa = ? ORDER BY NumeroChiusura"),
            {cashDesk}, [&](const QVariantList &row) {
                seals << SealRow{row[0].toInt(), row[1].toString(), row[2].toString(),
                                 db.fromStored(logical, row[3]).toBool(),
                                 row[4].isNull() ? 1 : row[4].toInt()};
            });
    QString before;
    for (const auto &[number, previous, sealed, later, version] : seals) {
        if (previous != before)
            fault(number, QStringLiteral("catena dei sigilli delle chiusure interrotta: il "
                                         "sigillo precedente registrato non è quello della "
                                         "chiusura che precede"));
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
        try {
            text = closingText(cashDesk, number, version, later);
        } catch (const store::StoreError &e) {
            fault(number, e.message());
            continue;
        }
        if (posting::SealOf(previous, text) != sealed)
            fault(number, QStringLiteral("la chiusura registrata non corrisponde al suo sigillo "
                                         "(modificata dopo la registrazione)"));
    }
    for (const auto &[number, unsealed] : closings)
        if (unsealed)
            fault(number, QStringLiteral("chiusura senza sigillo (\"deskadmin seal\" sigilla "
                                         "quelle registrate prima dei sigilli)"));
    return check;
}

} // namespace desk::closing
