#include "DrawerTable.h"

#include "runtime/store/Database.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

namespace desk::settlement {

using namespace store;

void DropDrawerTable(Table &drawer)
{
    drawer.close();
    Database::of(FondoDatLocale).exec(QStringLiteral("DROP TABLE IF EXISTS CassettoTmp"));
}

void RecreateDrawerTable(Table &drawer)
{
    try {
        DropDrawerTable(drawer);
    } catch (const StoreError &) {
        // a drawer that cannot be dropped is left to the creation below to report
    }
    Schema::recreate(Database::of(FondoDatLocale), *Schema::find(QStringLiteral("CassettoTmp")));
}

void DropDrawerTableAtEnd(Table &drawer) noexcept
{
    try {
        DropDrawerTable(drawer);
    } catch (const StoreError &) {
        // the next start re-creates the drawer anyway
    }
}

void GiveSquaringAsChange(Table &drawer, double squaring)
{
    drawer.open();
    drawer.edit();
    drawer.setValue(QStringLiteral("ContanteEuro"),
                    drawer.fieldByName(QStringLiteral("ContanteEuro")).asFloat() + squaring);
    drawer.post();
    drawer.close();
}

} // namespace desk::settlement
