#pragma once

namespace desk::store {
class Table;
}

namespace desk::premiums {

// What the premium-bill window needs of the program that shows it: the data module's bill work
// table and the switch that quiets its bill rules while the policy's bills are thrown away.
// slipdesk and stubdesk each implement it; the window never includes a program's own headers.
class PremiumBillHost
{
public:
    virtual ~PremiumBillHost() = default;

    // TitoliTmp, linked to the current policy row. Its row rules (the policy number of a new
    // bill, the IP number of a provisional bill, the column check, the next empty bill appended
    // after a store) belong to the data module.
    virtual store::Table &BillTable() = 0;
    // Set by ESC before the bills are deleted, so that the data module's checks stand aside.
    virtual void SetAbandoning(bool abandoning) = 0;
};

} // namespace desk::premiums
