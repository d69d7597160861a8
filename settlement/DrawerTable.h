#pragma once

namespace desk::store {
class Table;
}

namespace desk::settlement {

// The cash drawer of the registration being composed (CassettoTmp) lives only while a program
// runs: each start makes it afresh, each end drops it.
void RecreateDrawerTable(store::Table &drawer);
void DropDrawerTable(store::Table &drawer);
// At the end of the program: a drawer that cannot be dropped is left to the next start.
void DropDrawerTableAtEnd(store::Table &drawer) noexcept;
// "Resto": the squaring goes back to the customer as change, out of the Euro cash in the drawer.
void GiveSquaringAsChange(store::Table &drawer, double squaring);

} // namespace desk::settlement
