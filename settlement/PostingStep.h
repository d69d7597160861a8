#pragma once

#include "posting/CashLimits.h"
#include "posting/Registration.h"
#include "posting/SquaringChoice.h"

#include <QString>

#include <functional>
#include <optional>

namespace desk::settlement {

// What the posting step asks of a program's data module (rowdesk's, slipdesk's, stubdesk's): the
// registration its work tables hold, the change given back, and the next registration.
class PostableRegistration
{
public:
    virtual ~PostableRegistration() = default;

    // The registration as the work tables hold it now, nothing saved: its squaring is asked.
    virtual posting::Registration readMovements() = 0;
    // Resto: the difference goes back to the payer as cash change, in the drawer.
    virtual void giveChange(double change) = 0;
    // The registration to post: the rows still pending saved, then everything read.
    virtual posting::Registration composeRegistration() = 0;
    // After the posting: the work tables emptied and the next registration laid out in one go;
    // beforeLayout runs in between, for what the screen clears.
    virtual void openNextRegistration(const posting::PostedRegistration &posted,
                                      const std::function<void()> &beforeLayout) = 0;
};

// What the posting step asks of and shows on the screen that posts.
class PostingScreen
{
public:
    virtual ~PostingScreen() = default;

    // The registration's cash refused by the cash rules, or only warned of (the agency's
    // setting): told to the operator, the settlement opened again on its cash box when refused.
    // True when the posting goes on.
    virtual bool goOnDespiteCash(const posting::CashVerdict &verdict) = 0;
    // The operator's choice for a registration that does not square (the squaring dialog).
    virtual posting::SquaringChoice askSquaring(double squaring) = 0;
    // The compensation row's description, for Compensa.
    virtual QString compensationDescription(const posting::Registration &registration) = 0;
    // What became of the registration just posted, told without stopping the work.
    virtual void showPostingNotice(const posting::Registration &registration,
                                   const posting::PostedRegistration &posted) = 0;
    // Whether a posted registration goes on to the ledger entries of the accounting link.
    virtual bool accountingLinkOn() const = 0;
    // What the screen clears while the next registration is laid out.
    virtual void clearDisplay() = 0;
};

// F9, the same in every desk program: the cash rules first (the change a settlement beyond the
// total will give back not counted), the squaring asked when the registration does not square
// (Resto gives the change back first), the registration composed and posted, the notice of its
// number, the ledger entries of the accounting link (never for the carry-forward, number 0), and
// the next registration opened. None when the operator went back to the registration (Torna) or
// the cash was refused.
// A refusal or an error of the books is thrown on; the work tables keep the registration.
std::optional<posting::PostedRegistration> postAndShow(PostableRegistration &data,
                                                       PostingScreen &screen);

} // namespace desk::settlement
