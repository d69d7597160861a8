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
    header.desk = agency.fieldByName(QStringLiteral("CassaOperativa")).asInteger();
    agency.close();
    // Each workstation may work its own desk on the shared books.
    const int workstationDesk = store::AliasSettings::workstationDesk();
    if (workstationDesk != 0)
        header.desk = workstationDesk;
    if (!isDesk(header.desk)) {
        header.deskRefusal =
            (workstationDesk != 0
                 ? QStringLiteral("La cassa %1 indicata per questa postazione (CASSA nel file "
                                  "degli alias %2)")
                       .arg(header.desk)
                       .arg(store::AliasSettings::aliasFile())
                 : QStringLiteral("La cassa operativa %1 dell'intestazione dell'agenzia")
                       .arg(header.desk)) +
            QStringLiteral(" non esiste: le casse dell'agenzia sono %1.").arg(desksText());
        return header;
    }
    header.deskText = currentDeskText(header.desk);
    return header;
}

QString AgencyHeader::currentDeskText(int desk)
{
    return QStringLiteral("Cassa %1 - %2")
        .arg(QString::number(desk), store::formatShortDate(workingDate(desk)));
}

} // namespace desk::suite
