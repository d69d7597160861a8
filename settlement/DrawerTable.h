#pragma once

namespace desk::store {
class Table;
}

namespace desk::settlement {

// The cash drawer of the registration being composed (CassettoTmp) holds nothing between runs:
// each start finds it empty, laid out as the schema says (a missing drawer, or one of an older or
// damaged layout, is made afresh), and each end empties it.
void prepareDrawerTable(store::Table &drawer);
// At the end of the program: a drawer that cannot be emptied is left to the next start.
void emptyDrawerTableAtEnd(store::Table &drawer) noexcept;
// "Resto": the squaring goes back to the customer as change, out of the Euro cash in the drawer.
void giveSquaringAsChange(store::Table &drawer, double squaring);

} // namespace desk::settlement
