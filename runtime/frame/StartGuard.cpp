#include "StartGuard.h"

#include "MessageBoxes.h"
#include "runtime/platform/WindowTitleRegistry.h"

#include <algorithm>
#include <iterator>

namespace desk::frame {

namespace {

// The programs that compose a registration in the workstation's work tables: they must not run
// beside each other on one workstation. In the order tested.
constexpr const char *ExclusiveTitles[] = {
    "Incasso con Rendiconto",
    "Operazioni su Colonne",
    "Giro/Conto Finanziario",
    "Incasso Quietanze",
    "Evidenzia",
    "Quadratura di Cassa",
    "Incasso con C/C Postale",
    "Saldo anticipi",
    "Archivi di Cassa", // changes the tables the others read at start
};

} // namespace

bool menuLoaded()
{
    if (platform::windowTitleExists(QString::fromUtf8(MenuTitle)))
        return true;
    showOpenError(QStringLiteral("Il menu MiraBORSA non è stato caricato!"));
    return false;
}

bool startBlocked(const QString &caption)
{
    if (platform::windowTitleExists(caption)) {
        showOpenError(QStringLiteral("Programma già esistente in memoria"));
        return true;
    }
    // The journal and the closing compose nothing in the work tables and post only under the
    // books' lock: they open beside any program, and any program beside them.
    const bool composes =
        std::any_of(std::begin(ExclusiveTitles), std::end(ExclusiveTitles),
                    [&caption](const char *title) { return caption == QString::fromUtf8(title); });
    if (!composes)
        return false;
    bool blocked = false;
    for (const char *title : ExclusiveTitles) {
        const QString running = QString::fromUtf8(title);
        if (!platform::windowTitleExists(running))
            continue;
        showOpenError(QStringLiteral("Non posso aprire %1. Il programma '%2' è presente in memoria")
                          .arg(caption, running));
        blocked = true;
    }
    return blocked;
}

} // namespace desk::frame
