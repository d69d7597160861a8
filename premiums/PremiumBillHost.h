#pragma once

#include <QString>

namespace desk::store {
class Table;
}

namespace desk::premiums {

// What the premium-bill window needs of the program that shows it: the data module's bill work
// table and the switch that quiets its bill rules while the policy's bills are thrown away.
// slipdesk and stubdesk each implement it; the window never includes a program's own headers.
// The window binds its grid to the table and changes the bills only through the verbs below.
class PremiumBillHost
{
public:
    virtual ~PremiumBillHost() = default;

    // TitoliTmp, linked to the current policy row. Its row rules (the policy number of a new
    // bill, the IP number of a provisional bill, the column check, the next empty bill appended
    // after a store) belong to the data module.
    virtual store::Table &billTable() = 0;
    // Set by ESC before the bills are deleted, so that the data module's checks stand aside.
    virtual void setAbandoning(bool abandoning) = 0;

    // The policy's bills opened on a bill being typed: the first one, or the current one edited.
    void openBills();
    // The branch typed: none is "00"; a single digit is refused (false) and wiped.
    bool takeBranch(const QString &typed);
    // The bill number typed, padded to 10 with "0".
    void padBillNumber(const QString &typed);
    // The premium always includes the late fee: the fee is taken out while it is typed, and
    // added again once typed.
    void takeLateFeeOut();
    void addLateFee();
    // The column the bill's outcome goes to: IORD for the ordinary branch "00", ASSI otherwise.
    void proposeColumn();
    // F2: a complete bill is stored and ends the list; the empty row after stored bills ends it
    // too. false: the list goes on (a bill incomplete or refused, or no bill at all).
    bool storeBills();
    // ESC: every bill of the policy goes, from the first.
    void dropBills();
};

} // namespace desk::premiums
