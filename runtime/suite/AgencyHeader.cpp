#include "AgencyHeader.h"

#include "CashDesk.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Table.h"

namespace desk::suite {

AgencyHeader AgencyHeader::read()
{
    AgencyHeader header;
    store::Table agency(store::FondoDat, QStringLiteral("IntestazioneAgenzia"));
    agency.open();
    if (agency.isEmpty())
        return header;
    header.found = true;
    header.accountingLinkOn =
        agency.fieldByName(QStringLiteral("FlagCoge")).asString() == QLatin1String("SI");
    header.euroRate = agency.fieldByName(QStringLiteral("ValoreEuro")).asFloat();
    header.agencyName = agency.fieldByName(QStringLiteral("DescrizioneAG")).asString();
    header.cashDesk = agency.fieldByName(QStringLiteral("CassaOperativa")).asInteger();
    agency.close();
    header.cashDeskText = QStringLiteral("Cassa %1 - %2")
                              .arg(QString::number(header.cashDesk),
                                   store::formatShortDate(WorkingDate(header.cashDesk)));
    return header;
}

} // namespace desk::suite
