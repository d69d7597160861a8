#include "AgencyHeader.h"

#include "CashDesk.h"
#include "MessageBoxes.h"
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

bool CheckAgencyHeader(const AgencyHeader &header)
{
    if (!header.found) {
        ShowOpenError(QStringLiteral("Manca l'intestazione dell'agenzia (tabella "
                                     "IntestazioneAgenzia): il programma non può essere avviato."));
        return false;
    }
    if (header.euroRate <= 0) {
        ShowOpenError(QStringLiteral("Il valore dell'Euro nell'intestazione dell'agenzia deve "
                                     "essere maggiore di zero: il programma non può essere "
                                     "avviato."));
        return false;
    }
    return true;
}

} // namespace desk::suite
