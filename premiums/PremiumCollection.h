#pragma once

#include "posting/Registration.h"
#include "premiums/PremiumBillHost.h"
#include "premiums/PremiumBillRules.h"
#include "runtime/store/KeptRead.h"
#include "runtime/store/Query.h"
#include "runtime/store/Table.h"
#include "settlement/PostingStep.h"
#include "settlement/RegistrationScreen.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace desk::premiums {

// What a collection's data module reads of and shows on its main screen, in slipdesk and
// stubdesk alike, besides what every program's screen gives.
class PremiumCollectionScreen : public settlement::RegistrationScreen
{
public:
    // listClosed: after the first F2 a policy row without number is discarded, not refused.
    virtual bool isListClosed() const = 0;
    // modifyingRow: F3 stores the current policy row again.
    virtual bool isModifyingRow() const = 0;
    virtual QDate collectionDate() const = 0; // collectionDateBox
    virtual void focusPolicyNumber() = 0;     // policyNumberBox
};

// The part of a data module that every collection of premium bills has: the shared and work
// tables, the registration header's and policy rows' common rules, the bill totals, the step to
// the next registration and the accounting link of a posted registration. slipdesk and stubdesk
// derive their data modules from it and add their own posting.
class PremiumCollectionData : public QObject,
                              public PremiumBillHost,
                              public settlement::PostableRegistration
{
    Q_OBJECT
public:
    // policy: the number a new bill takes (the policy row being composed).
    PremiumCollectionData(std::function<QVariant()> policy, QObject *parent);
    ~PremiumCollectionData() override;

    void setScreen(PremiumCollectionScreen *screen) { m_screen = screen; }

    // What the boxes and grids bind to; their rows change only through the verbs below.
    store::Table &header() { return headerWork; }
    store::Table &policies() { return policiesWork; }
    store::Table &reasons() { return causaliTable; }

    void prepareWorkTables();
    QString reasonDescription(const QString &code);
    bool knowsReason(const QString &code);
    // On an empty header table this starts a registration.
    void editHeader();
    void setReason(const QString &code);
    // The registration's tables emptied and a new header begun.
    void resetRegistration();
    void emptyRegistrationTables();
    // The drawer, the transfers and the cheques of the registration.
    void emptySettlementTables();
    // The bills of one policy in the work table and the sum of their premiums.
    struct PolicyBills
    {
        int count = 0;
        double total = 0.0;
    };
    PolicyBills policyBillSums(const QString &policy);
    void refreshBillTotals();
    // How many bills the registration collects.
    qsizetype collectedBills();

    // The policy list entered: its first row begun, or the current one edited.
    void openPolicyList();
    bool policyListOpen() { return policiesWork.isOpen(); }
    // The current policy row being typed, the list opened when it is not.
    void editPolicyRow();
    // The payer of the policy row being typed.
    void setPayer(const QString &payer);
    // A policy row still being typed is dropped.
    void dropPendingPolicyRow();
    // The stored policy row stored again, which runs its store rule once more.
    void storePolicyRowAgain();
    // The store rule of the policy table (none: the rule goes), run however the row comes to be
    // stored; false leaves the row unstored.
    void setPolicyStoreRule(std::function<bool()> rule);

    // Storing a policy row takes three steps, the middle one the screen's: the row is checked and
    // the bill table set on its policy (policyRowToStore), the operator types the policy's bills
    // in the premium-bill window, the row takes their sum (keepPolicyBills). The screen runs them
    // as the store rule of the policy table, however the row comes to be stored.
    //
    // typed: the policy number as the screen holds it. No policy when the row is not to be
    // stored (see policyToStore), with the reason the operator is told when there is one; the
    // policy number padded to 8 otherwise.
    struct PolicyRow
    {
        std::optional<QString> policy;
        QString refusal;
    };
    PolicyRow policyRowToStore(const QString &typed);
    // The policy row's amount is the sum of its bills; false (the row not stored) when none is
    // left.
    bool keepPolicyBills(const QString &policy);

    // PremiumBillHost
    store::Table &billTable() override { return billsWork; }
    void setAbandoning(bool abandoning) override { m_billRules.setAbandoning(abandoning); }

    // The stored policies with their bills (a policy or bill still being typed is no part of
    // them) and the total they owe, the advances left out; nothing saved or dropped.
    posting::Registration readCollection();
    // The collection with its settlement, as the work tables hold them now: the screen shows its
    // squaring, the posting composes on it.
    posting::Registration readMovements() override;
    // The registration to post: the rows still pending saved or dropped, then the header, the
    // collection, its settlement and the collection date.
    posting::Registration composeRegistration() override;
    void giveChange(double change) override;
    // After a posting: the work tables emptied and the next registration laid out, in one go.
    // beforeLayout runs between the two, for what the screen clears.
    void openNextRegistration(const posting::PostedRegistration &posted,
                              const std::function<void()> &beforeLayout) override;

    // The date of the registration being composed, as its header holds it.
    QDate registrationDate();

    // Sum of Premio of the registration's bills whose outcome is not "A".
    double registrationTotal = 0.0;

signals:
    // The registration's bills were counted again: how many and what they owe.
    void billTotalsChanged(qsizetype count, double total);
    // The registration's number and date, as a new header holds them.
    void registrationShown(const QString &number, const QDate &date);

protected:
    store::Table colonneDescriptions;
    store::Table causaliTable;
    store::Table bankAccounts;
    store::Table zonesTable;
    store::Table headerWork;
    store::Table policiesWork;
    store::Table policyDuplicateCheck;
    store::Table billsWork;
    store::Table colonneWork;
    store::Table drawerWork;
    store::Table transfersWork;
    store::Table chequesWork;

    // The registration's settlement, as the program settles it.
    virtual void readSettlement(posting::Registration &registration) = 0;
    // The settlement rows still pending saved or dropped before the posting reads them.
    virtual void saveSettlementRows() {}

    // The bill table on the bills of the policy row being stored, for the premium-bill window.
    virtual void linkBillsTo(const QString &policy) = 0;

    // The header of a new registration: the next number and the working date shown and stored,
    // the registration's own work tables emptied, nothing owed yet.
    void startRegistration(store::Table &header);
    // The policy number of the row being stored, padded to 8 with "0". None when no number was
    // typed (after the first F2 the row is dropped, before it the focus goes back to the number)
    // or when it is already in this registration (the refusal says so).
    PolicyRow policyToStore(store::Table &policies, const QString &typed);

    PremiumCollectionScreen *m_screen = nullptr;

private:
    // The date the next new header shows when already known: the working date the posting before
    // took under the books' lock, which the next posting takes again. Invalid: read from the
    // agency record.
    QDate m_nextDate;
    BillRowRules m_billRules;
    store::Query policyBillsQuery;
    // Cursors of their own for readCollection, whose bills are unfiltered: the screen's stay
    // where they are.
    store::Table m_policyRows;
    store::Table m_billRows;
    // What readCollection read, kept while nothing is written to the work tables.
    store::KeptRead<posting::Registration> m_collection{store::FondoDatLocale};
};

} // namespace desk::premiums
