#include "ClosingSeal.h"

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"

#include <QSqlError>
#include <QSqlQuery>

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
    return version >= 2 ? posting::SealHeader(number, later) + row : row;
}

void seal(int cashDesk, int number, bool later)
{
    Database &db = Database::of(FondoDat);
    QSqlQuery last = db.select(QStringLiteral("SELECT Sigillo FROM SigilliChiusure WHERE Cassa = ? "
                                              "AND NumeroChiusura < ? ORDER BY NumeroChiusura DESC "
                                              "LIMIT 1"),
                               {cashDesk, number});
    const QString previous = last.next() ? last.value(0).toString() : QString();
    last.finish();
    const store::FieldDef laterField{QStringLiteral("SigillatoDopo"), store::FieldType::Logical, 0};
    db.beforeStatement();
    db.select(
        QStringLiteral("INSERT INTO SigilliChiusure (Cassa, NumeroChiusura, SigilloPrecedente, "
                       "Sigillo, SigillatoDopo, Versione) VALUES (?, ?, ?, ?, ?, ?)"),
        {cashDesk, number, previous.isEmpty() ? QVariant() : QVariant(previous),
         posting::SealOf(previous, closingText(cashDesk, number, posting::SealVersion, later)),
         db.toStored(laterField, later), posting::SealVersion});
    db.touch();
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
    {
        QSqlQuery q = db.select(QStringLiteral("SELECT c.Cassa, c.NumeroChiusura FROM Chiusure c "
                                               "WHERE NOT EXISTS (SELECT 1 FROM SigilliChiusure s "
                                               "WHERE s.Cassa = c.Cassa AND s.NumeroChiusura = "
                                               "c.NumeroChiusura) ORDER BY c.Cassa, "
                                               "c.NumeroChiusura"),
                                {});
        while (q.next())
            unsealed << std::pair{q.value(0).toInt(), q.value(1).toInt()};
    }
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
    {
        QSqlQuery q = db.select(
            QStringLiteral("SELECT NumeroChiusura FROM Chiusure WHERE Cassa = ?"), {cashDesk});
        while (q.next())
            closings[q.value(0).toInt()] = true;
    }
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
    // Read whole before the closings are read again: a forward-only result of PostgreSQL does
    // not outlive the next statement on the connection.
    QList<SealRow> seals;
    {
        QSqlQuery q = db.select(QStringLiteral("SELECT NumeroChiusura, SigilloPrecedente, Sigillo, "
                                               "SigillatoDopo, Versione FROM SigilliChiusure "
                                               "WHERE Cassa = ? ORDER BY NumeroChiusura"),
                                {cashDesk});
        const store::FieldDef logical{QString(), store::FieldType::Logical, 0};
        while (q.next())
            seals << SealRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                             db.fromStored(logical, q.value(3)).toBool(),
                             q.value(4).isNull() ? 1 : q.value(4).toInt()};
    }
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
