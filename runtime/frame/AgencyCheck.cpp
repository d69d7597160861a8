#include "AgencyCheck.h"

#include "MessageBoxes.h"

namespace desk::frame {

bool checkAgencyHeader(const suite::AgencyHeader &header)
{
    if (!header.found) {
        showOpenError(QStringLiteral("Manca l'intestazione dell'agenzia (tabella "
                                     "IntestazioneAgenzia): il programma non può essere avviato."));
        return false;
    }
    if (header.euroRate <= 0) {
        showOpenError(QStringLiteral("Il valore dell'Euro nell'intestazione dell'agenzia deve "
                                     "essere maggiore di zero: il programma non può essere "
                                     "avviato."));
        return false;
    }
    if (!header.deskRefusal.isEmpty()) {
        showOpenError(header.deskRefusal + QStringLiteral(" Il programma non può essere avviato."));
        return false;
    }
    return true;
}

} // namespace desk::frame
