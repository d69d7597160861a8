#include "AgencyCheck.h"

#include "MessageBoxes.h"

namespace desk::suite {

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
    if (!header.deskRefusal.isEmpty()) {
        ShowOpenError(header.deskRefusal + QStringLiteral(" Il programma non può essere avviato."));
        return false;
    }
    return true;
}

} // namespace desk::suite
