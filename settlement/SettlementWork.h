#pragma once

#include "CardWork.h"
#include "SlipListWork.h"

#include "posting/Registration.h"
#include "runtime/store/KeptRead.h"
#include "runtime/store/Query.h"
#include "runtime/store/Table.h"

#include <functional>
#include <optional>

namespace desk::settlement {

// The tables the settlement windows work on: the data module's work tables of the registration
// being composed (FondoDatLocale) and the shared tables they look up. The data module owns it;
// the windows reach it through their host, bind their boxes and grids to the tables it gives and
// change the rows through its verbs.
class SettlementTables
{
public:
    SettlementTables(store::Table &header, store::Table &drawer, store::Table &transfers,
                     store::Table &cheques, store::Table &bankAccounts, store::Table &bankRegister);

    store::Table &header() { return m_header; }             // MovimentiTmp
    store::Table &drawer() { return m_drawer; }             // CassettoTmp
    store::Table &transfers() { return m_transfers; }       // FinanziarioTmp
    store::Table &cheques() { return m_cheques; }           // AssegniTmp
    store::Table &bankAccounts() { return m_bankAccounts; } // ContiCorrentiBancari
    store::Table &bankRegister() { return m_bankRegister; } // Abi
    // The card payments (PagamentiCartaTmp), with their own verbs.
    CardWork &cardWork() { return m_cardWork; }

    // The drawer's row being typed, the drawer opened when it is not.
    void editDrawer();
    // The drawer's row of the desk, being typed.
    void setDrawerDesk(int desk);
    void storeDrawer();
    // Whether the registration has cheques; a new row left pending goes.
    bool hasCheques();
    // "N" to the cheque list: the cheques go, and the drawer's cheque amounts that counted them.
    void dropCheques();
    // "N" to the card list: the cards go, and the drawer's card total that counted them.
    void dropCards();

    // The cheque list opened on a new cheque.
    void beginCheque();
    // The cheque under the cursor edited; only a cheque at rest when atRestOnly.
    void editCheque(bool atRestOnly = false);
    // The drawer's cheque amounts become the sums of the cheque rows.
    void storeChequeTotals();
    // A cheque in Euro has no Lire amount (true); one without Euro amount is offered lire.
    bool settleChequeInEuro(double lire);
    // A cheque without Lire amount is offered euro (true); one in Lire stays as it is.
    bool offerChequeInEuro(double euro);
    // The cheque's payment type: B, C or V; none typed is B. false: another, wiped.
    bool checkPaymentType();
    // Without reader the missing identification (ABI, CAB, number) is marked for typing.
    void markChequeIdentification();
    // The bank's name of the cheque's ABI.
    void nameChequeBank();
    // The identification a reader read, and the cheque stored.
    void takeReadCheque(const QString &number, const QString &abi, const QString &cab);
    // F2 in the list: the cheque being typed is stored when it identifies a cheque with an
    // amount, dropped otherwise; the drawer's cheque amounts follow.
    void keepCheques();
    // ESC in the list: every cheque of the registration goes; the drawer's cheque amounts
    // follow.
    void abandonCheques();

    // While the cheque list is open: what is still to be settled (a new cheque starts with it),
    // kept by the cheques' rules as each cheque is stored and told to the list (changed); none
    // when no list is open.
    void openChequeList(double remaining, std::function<void(double remaining)> changed);
    void closeChequeList();
    const SlipListWork &chequeList() const { return m_chequeList; }
    std::optional<double> chequeListRemaining() const { return m_chequeList.remaining(); }
    void setChequeListRemaining(double remaining);
    // The transfers opened on a row being typed: the first one, or the current one edited.
    void openTransfers();
    // The current transfer edited, when the transfers are open.
    void editTransfer();
    // The bank account under the accounts' cursor into the transfer being typed.
    void takeAccount();
    // The end of the transfers: the one being typed is kept when it names an account, dropped
    // otherwise, and the transfers closed.
    void keepTransfers();
    // The whole settlement goes: drawer, cheques, cards and transfers.
    void dropSettlement();
    // The header being typed is stored.
    void storeHeader();

    // The settlement of the registration being composed as its work tables hold it, nothing
    // saved: the drawer, the bank transfers, the cheques and the card payments. The cursors stay
    // as they are (closed, open, on a row being typed); what was read is kept until the work
    // tables are written, so the squaring shown while the operator types and the posting read
    // it once.
    const posting::Settlement &read();

private:
    store::Table &m_header;
    store::Table &m_drawer;
    store::Table &m_transfers;
    store::Table &m_cheques;
    store::Table &m_bankAccounts;
    store::Table &m_bankRegister;
    CardWork m_cardWork{m_drawer};
    store::Query m_chequeTotals;
    SlipListWork m_chequeList;
    store::KeptRead<posting::Settlement> m_read{store::FondoDatLocale};
};

// Before the posting reads the settlement: a changed row still pending in the windows' tables is
// saved, an untouched one dropped.
void saveSettlementRows(SettlementTables &tables);

// The registration's header fields as the work header (MovimentiTmp) holds them.
void takeHeaderFields(posting::Registration &registration, store::Table &header);

} // namespace desk::settlement
