#include "CashDesk.h"

#include "MessageBoxes.h"

#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Table.h"

namespace desk::suite {

using store::FondoDat;
using store::Table;

namespace {

constexpr auto AgencyTable = "IntestazioneAgenzia";

QString counterField(int cashDesk)
{
    return QStringLiteral("NumRegCassa") + QString::number(cashDesk);
}

} // namespace

int NextRegistrationNumber(int cashDesk)
{
    Table agency(FondoDat, AgencyTable);
    agency.open();
    const int last = agency.fieldByName(counterField(cashDesk)).asInteger();
    agency.close();
    return last + 1;
}

int AdvanceRegistrationCounter(int cashDesk)
{
    // The read and the write form one unit, so a second process cannot slip in between.
    store::Transaction transaction(FondoDat);
    Table agency(FondoDat, AgencyTable);
    agency.open();
    agency.edit();
    store::Field counter = agency.fieldByName(counterField(cashDesk));
    const int advanced = counter.asInteger() + 1;
    counter.setValue(advanced);
    agency.post();
    agency.close();
    transaction.commit();
    return advanced;
}

int NumberRegistration(int cashDesk, bool carryForward)
{
    return carryForward ? 0 : AdvanceRegistrationCounter(cashDesk);
}

QDate WorkingDate(int cashDesk)
{
    Table agency(FondoDat, AgencyTable);
    agency.open();
    const QString field = cashDesk == 4   ? QStringLiteral("DataCassa4")
                          : cashDesk == 9 ? QStringLiteral("DataCassa9")
                                          : QStringLiteral("DataDiLavoro");
    const QDate date = agency.fieldByName(field).asDate();
    agency.close();
    return date;
}

QString PostedNumberNotice(const QString &shownNumber, int postedNumber)
{
    if (postedNumber == 0 || postedNumber == shownNumber.toInt())
        return {};
    return QStringLiteral("Il numero %1 è stato usato nel frattempo da un'altra postazione: "
                          "la registrazione è stata registrata con il numero %2.")
        .arg(shownNumber, store::formatNumber(postedNumber, QStringLiteral("00000")));
}

} // namespace desk::suite
