#include "DrawerTable.h"

#include "runtime/store/Database.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

namespace desk::settlement {

using namespace store;

void prepareDrawerTable(Table &drawer)
{
    drawer.close();
    Schema::emptyOrRecreate(Database::of(FondoDatLocale),
                            *Schema::find(QStringLiteral("CassettoTmp")));
}

void emptyDrawerTableAtEnd(Table &drawer) noexcept
{
    try {
        drawer.close();
        drawer.emptyTable();
    } catch (const StoreError &) {
        // the next start empties the drawer anyway
    }
}

void giveSquaringAsChange(Table &drawer, double squaring)
{
    drawer.open();
    drawer.edit();
    drawer.setValue(QStringLiteral("ContanteEuro"),
                    drawer.fieldByName(QStringLiteral("ContanteEuro")).asFloat() + squaring);
    drawer.post();
    drawer.close();
}

} // namespace desk::settlement
