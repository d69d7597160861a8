#include "WorkingDay.h"

#include "CashDesk.h"
#include "Values.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"

namespace desk::suite {

using store::FondoDat;
using store::Query;

namespace {

// Whether the desk's day has registrations its recorded closings do not cover: numbers grow with
// each posting, so a registration after the last closing has a number above what it covered.
bool leftOpen(int deskNumber, const QDate &day)
{
    Query registrations(QString::fromLatin1(FondoDat),
                        QStringLiteral("SELECT COUNT(*) AS Registrazioni, MAX(NumeroRegistrazione) "
                                       "AS Ultima FROM Movimenti WHERE Cassa = :Cassa AND "
                                       "DataRegistrazione = :Data"));
    registrations.bind(QStringLiteral("Cassa"), deskNumber);
    registrations.bind(QStringLiteral("Data"), day);
    registrations.open();
    const int count = registrations.integer(QStringLiteral("Registrazioni"));
    const int last = registrations.integer(QStringLiteral("Ultima"));
    registrations.close();
    if (count == 0)
        return false;
    Query closings(
        QString::fromLatin1(FondoDat),
        QStringLiteral("SELECT COUNT(*) AS Chiusure, MAX(ARegistrazione) AS Coperte FROM "
                       "Chiusure WHERE Cassa = :Cassa AND DataRegistrazione = :Data"));
    closings.bind(QStringLiteral("Cassa"), deskNumber);
    closings.bind(QStringLiteral("Data"), day);
    closings.open();
    const bool open = closings.integer(QStringLiteral("Chiusure")) == 0 ||
                      last > closings.integer(QStringLiteral("Coperte"));
    closings.close();
    return open;
}

} // namespace

WorkingDayMove openNextWorkingDay(int deskNumber, const QDate &date)
{
    store::Transaction transaction(QString::fromLatin1(FondoDat));
    lockAgencyRecord();
    WorkingDayMove move;
    move.desks = desksSharingWorkingDate(deskNumber);
    move.from = workingDate(deskNumber);
    move.to = date;
    const QString from = store::formatShortDate(move.from);
    if (!date.isValid() || (move.from.isValid() && date <= move.from)) {
        move.refusal = QStringLiteral("La nuova giornata deve venire dopo il %1, la data di "
                                      "lavoro della cassa %2.")
                           .arg(from)
                           .arg(deskNumber);
        return move;
    }
    for (const int desk : std::as_const(move.desks)) {
        if (!move.from.isValid() || !leftOpen(desk, move.from))
            continue;
        move.refusal =
            desk == deskNumber
                ? QStringLiteral("La cassa %1 ha registrazioni del %2 dopo l'ultima chiusura: "
                                 "contare il cassetto e registrare la chiusura (F3, F9) prima di "
                                 "passare al giorno successivo.")
                      .arg(QString::number(desk), from)
                : QStringLiteral("La cassa %1 ha registrazioni del %2 dopo l'ultima chiusura: le "
                                 "casse %3 hanno la stessa data di lavoro, che passa al giorno "
                                 "successivo solo quando sono chiuse tutte.")
                      .arg(QString::number(desk), from, desksText(move.desks));
        return move;
    }
    // The workstations' role moves it only through the books' function, which checks it again.
    store::Database &db = store::Database::of(FondoDat);
    if (db.functionExists(QLatin1String(store::NextDayFunction)))
        store::callBooksFunction(db, store::NextDayFunction, {deskNumber, date});
    else
        setWorkingDate(deskNumber, date);
    transaction.commit();
    return move;
}

std::optional<CarriedBalances> lastClosingBalances(int deskNumber, const QDate &before)
{
    Query last(QString::fromLatin1(FondoDat),
               QStringLiteral("SELECT NumeroChiusura, DataRegistrazione, ARegistrazione FROM "
                              "Chiusure WHERE Cassa = :Cassa AND DataRegistrazione < :Data ORDER "
                              "BY DataRegistrazione DESC, NumeroChiusura DESC LIMIT 1"));
    last.bind(QStringLiteral("Cassa"), deskNumber);
    last.bind(QStringLiteral("Data"), before);
    last.open();
    if (!last.onRow())
        return std::nullopt;
    CarriedBalances carried;
    carried.closing = last.integer(QStringLiteral("NumeroChiusura"));
    carried.day = last.value(QStringLiteral("DataRegistrazione")).toDate();
    const int covered = last.integer(QStringLiteral("ARegistrazione"));
    last.close();

    // The carry-forward (number 0) and every registration up to the last the closing covered.
    Query rows(QString::fromLatin1(FondoDat),
               QStringLiteral("SELECT Colonna, SUM(COALESCE(ColonnaEntrata, 0) - "
                              "COALESCE(ColonnaUscita, 0)) AS Saldo FROM Colonne WHERE Cassa = "
                              ":Cassa AND DataRegistrazione = :Data AND NumeroRegistrazione <= "
                              ":Ultima GROUP BY Colonna"));
    rows.bind(QStringLiteral("Cassa"), deskNumber);
    rows.bind(QStringLiteral("Data"), carried.day);
    rows.bind(QStringLiteral("Ultima"), covered);
    for (rows.open(); rows.onRow(); rows.next())
        carried.balances[rows.text(QStringLiteral("Colonna")).trimmed()] +=
            rows.number(QStringLiteral("Saldo"));
    rows.close();
    for (double &balance : carried.balances)
        balance = roundAmount(balance);
    return carried;
}

} // namespace desk::suite
