#include "CashDesk.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace desk::suite {

using store::FondoDat;
using store::Table;

namespace {

constexpr auto AgencyTable = "IntestazioneAgenzia";

// Each desk's counter is a field of the agency record: "NumRegCassa1" for desk 1.
const QLatin1String CounterPrefix("NumRegCassa");

QString counterField(int deskNumber)
{
    return CounterPrefix + QString::number(deskNumber);
}

QString workingDateField(int deskNumber)
{
    return deskNumber == 4   ? QStringLiteral("DataCassa4")
           : deskNumber == 9 ? QStringLiteral("DataCassa9")
                             : QStringLiteral("DataDiLavoro");
}

const store::FieldDef &agencyField(const QString &field)
{
    const store::FieldDef *def =
        store::Schema::find(QString::fromLatin1(AgencyTable))->field(field);
    if (!def)
        throw store::StoreError(
            QStringLiteral("Campo inesistente: %1 (tabella %2)").arg(field, AgencyTable),
            store::StoreError::Kind::UnknownField);
    return *def;
}

// One field of the agency record through a kept statement: every new registration reads two,
// and a cursor would read all twenty-three. An empty table reads as an empty field.
QVariant agencyValue(const QString &field)
{
    const store::FieldDef &def = agencyField(field);
    store::Database &db = store::Database::of(FondoDat);
    const QVariantList row = db.readRow(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY RecId LIMIT 1").arg(field, AgencyTable), {},
        QStringLiteral("SELECT %1").arg(AgencyTable));
    return row.isEmpty() ? QVariant() : db.fromStored(def, row[0]);
}

} // namespace

QList<int> agencyDesks()
{
    QList<int> desks;
    for (const store::FieldDef &field :
         store::Schema::find(QString::fromLatin1(AgencyTable))->fields) {
        bool isNumber = false;
        const int desk = field.name.mid(CounterPrefix.size()).toInt(&isNumber);
        if (field.name.startsWith(CounterPrefix) && isNumber)
            desks.append(desk);
    }
    std::sort(desks.begin(), desks.end());
    return desks;
}

bool isDesk(int deskNumber)
{
    return agencyDesks().contains(deskNumber);
}

QString desksText()
{
    return desksText(agencyDesks());
}

QString desksText(const QList<int> &desks)
{
    QStringList numbers;
    for (const int desk : desks)
        numbers << QString::number(desk);
    const QString last = numbers.takeLast();
    return numbers.isEmpty() ? last
                             : numbers.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

int nextRegistrationNumber(int deskNumber)
{
    return agencyValue(counterField(deskNumber)).toInt() + 1;
}

int advanceRegistrationCounter(int deskNumber)
{
    // The read and the write form one unit, so a second process cannot slip in between.
    store::Transaction transaction(FondoDat);
    Table agency(FondoDat, AgencyTable);
    agency.open();
    agency.edit();
    store::Field counter = agency.fieldByName(counterField(deskNumber));
    const int advanced = counter.asInteger() + 1;
    counter.setValue(advanced);
    agency.post();
    agency.close();
    transaction.commit();
    return advanced;
}

int takeRegistrationNumber(int deskNumber)
{
    const QString field = counterField(deskNumber);
    agencyField(field);
    store::Database &db = store::Database::of(FondoDat);
    // Kept prepared: the posting runs it under the lock, where every round trip counts.
    std::optional<int> number;
    db.write(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2")
                 .arg(AgencyTable, field),
             {}, QStringLiteral("UPDATE %1").arg(AgencyTable),
             [&](const QVariantList &row) { number = row[0].toInt(); });
    if (!number)
        throw store::StoreError(
            QStringLiteral("Manca l'intestazione dell'agenzia (tabella %1).").arg(AgencyTable));
    return *number;
}

void lockAgencyRecord()
{
    // On SQLite the caller's transaction holds the whole file already.
    store::Database &db = store::Database::of(FondoDat);
    if (db.driver() != store::Driver::Postgres)
        return;
    // The workstations' role may not lock a row of the books itself: the books' function does.
    if (db.functionExists(QLatin1String(store::LockFunction))) {
        store::callBooksFunction(db, store::LockFunction, {});
        return;
    }
    db.read(
        QStringLiteral("SELECT RecId FROM %1 ORDER BY RecId LIMIT 1 FOR UPDATE").arg(AgencyTable),
        {}, [](const QVariantList &) {}, QStringLiteral("SELECT %1").arg(AgencyTable));
}

PostingKey takePostingKey(int deskNumber, bool carryForward)
{
    PostingKey key;
    if (carryForward)
        lockAgencyRecord();
    else
        key.number = takeRegistrationNumber(deskNumber);
    // Read under the lock just taken: a move of the day waits for this posting, or it for the move.
    key.date = workingDate(deskNumber);
    if (!key.date.isValid())
        throw store::StoreError(
            QStringLiteral("La cassa %1 non ha una data di lavoro (campo %2 della tabella %3).")
                .arg(QString::number(deskNumber), workingDateField(deskNumber), AgencyTable));
    return key;
}

QDate workingDate(int deskNumber)
{
    return agencyValue(workingDateField(deskNumber)).toDate();
}

QList<int> desksSharingWorkingDate(int deskNumber)
{
    QList<int> desks;
    for (const int desk : agencyDesks())
        if (workingDateField(desk) == workingDateField(deskNumber))
            desks.append(desk);
    return desks;
}

void setWorkingDate(int deskNumber, const QDate &date)
{
    const QString field = workingDateField(deskNumber);
    store::Database &db = store::Database::of(FondoDat);
    db.write(QStringLiteral("UPDATE %1 SET %2 = ?").arg(AgencyTable, field),
             {db.toStored(agencyField(field), date)}, QStringLiteral("UPDATE %1").arg(AgencyTable));
}

namespace {

bool overtaken(const QString &shownNumber, int postedNumber)
{
    return postedNumber != 0 && postedNumber != shownNumber.toInt();
}

QString overtakenText(const QString &shownNumber, int postedNumber)
{
    return QStringLiteral("Il numero %1 è stato usato nel frattempo da un'altra postazione: "
                          "la registrazione è stata registrata con il numero %2")
        .arg(shownNumber, store::formatNumber(postedNumber, QStringLiteral("00000")));
}

bool dayMoved(const QDate &shownDate, const QDate &postedDate)
{
    return postedDate.isValid() && postedDate != shownDate;
}

QString dayMovedText(const QDate &shownDate, const QDate &postedDate)
{
    return QStringLiteral("La giornata della cassa è passata nel frattempo al %1: la registrazione "
                          "è stata registrata con la data %1, non del %2.")
        .arg(store::formatShortDate(postedDate), store::formatShortDate(shownDate));
}

} // namespace

QString postedNumberNotice(const QString &shownNumber, int postedNumber, const QDate &shownDate,
                           const QDate &postedDate)
{
    QStringList notice;
    if (overtaken(shownNumber, postedNumber))
        notice << overtakenText(shownNumber, postedNumber) + QLatin1Char('.');
    if (dayMoved(shownDate, postedDate))
        notice << dayMovedText(shownDate, postedDate);
    return notice.join(QLatin1Char(' '));
}

QString postingNotice(const QString &shownNumber, int postedNumber, double total,
                      const QDate &shownDate, const QDate &postedDate)
{
    const QString amount = store::formatNumber(total, QStringLiteral("#,##0.00"));
    QString notice =
        overtaken(shownNumber, postedNumber)
            ? overtakenText(shownNumber, postedNumber) + QStringLiteral(", totale %1").arg(amount)
            : QStringLiteral("Registrazione n. %1 registrata, totale %2")
                  .arg(store::formatNumber(postedNumber, QStringLiteral("00000")), amount);
    if (dayMoved(shownDate, postedDate))
        return notice + QStringLiteral(". ") + dayMovedText(shownDate, postedDate);
    return overtaken(shownNumber, postedNumber) ? notice + QLatin1Char('.') : notice;
}

} // namespace desk::suite
