#pragma once

#include "posting/Registration.h"
#include "runtime/store/Table.h"
#include "settlement/PostingStep.h"
#include "settlement/RegistrationScreen.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementWork.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace desk::rowdesk {

// What the data module's row rules read of rowdesk's main screen besides what every program's
// screen gives.
class ColumnScreen : public settlement::RegistrationScreen
{
public:
    virtual void SetReasonPending(bool pending) = 0;
    virtual QString DescriptionText() const = 0; // operationDescriptionBox
    virtual QString ReasonText() const = 0;      // causaleBox
};

// The data module of rowdesk: every table the program touches, the work tables in which one
// registration is composed, their row rules, and the posting into the shared tables.
class RowDeskData : public QObject, public settlement::PostableRegistration
{
    Q_OBJECT
public:
    explicit RowDeskData(QObject *parent = nullptr);
    ~RowDeskData() override;

    void SetScreen(ColumnScreen *screen) { m_screen = screen; }

    void PrepareWorkTables();
    void BuildColumnList();
    void EmptySettlementTables();
    QString ReasonDescription(const QString &code);
    // The header's agent: a code of Produttori takes that agent with the withholding's rate and
    // amount; any other code, or none, leaves the header without an agent. The agent's name, none
    // when there is no such agent.
    std::optional<QString> SetAgent(const QString &code);
    bool CarryForwardDone();
    // The carry-forward proposed as the desk's last closing before the day left its columns: a
    // positive balance as the column's entry, a negative one as its exit; the operator may change
    // each before F9. Once per registration laid out; nothing when the desk has no such closing.
    void ProposeCarriedBalances();
    // Whether any column row holds an amount.
    bool ColumnsMoved();

    // What the registration moves and how it is settled, as the work tables hold them now
    // (nothing saved or dropped): the moved column rows, the settlement, the Euro rate and the
    // total they make. The screen shows its total and squaring; the posting composes on it.
    posting::Registration ReadMovements() override;
    // The registration to post: the rows still pending saved, then the header, the moved column
    // rows and the settlement.
    posting::Registration ComposeRegistration() override;
    void GiveChange(double change) override;
    // After a posting: the work tables emptied and the next registration laid out in one go;
    // beforeLayout runs in between, for what the screen clears.
    void OpenNextRegistration(const posting::PostedRegistration &posted,
                              const std::function<void()> &beforeLayout = {}) override;

    store::Table movimentiTable;
    store::Table colonneDescriptions;
    store::Table produttoriTable;
    store::Table causaliTable;
    store::Table bankRegister;
    store::Table bankAccounts;
    store::Table headerWork;
    store::Table colonneWork;
    store::Table transfersWork;
    store::Table chequesWork;
    store::Table drawerWork;
    // What the settlement windows work on.
    settlement::SettlementTables Settlement{headerWork,  drawerWork,   transfersWork,
                                            chequesWork, bankAccounts, bankRegister};

private:
    void onHeaderNewRecord(store::Table &t);
    void setHeaderAgentText(store::Field &field, const QString &text);
    void onColonnaNewRecord(store::Table &t);
    bool colonnaBeforePost(store::Table &t);
    void setColonnaEntrataText(store::Field &field, const QString &text);
    void setColonnaUscitaText(store::Field &field, const QString &text);

    void LayOutNextRegistration(int nextNumber);
    void ResetColumnRows();

    // One row of the column catalogue, read once: it does not change while the desk works.
    struct CatalogueColumn
    {
        QVariant display;
        QVariant column;
        QVariant description;
    };
    std::vector<CatalogueColumn> m_catalogue;
    bool m_columnsLaidOut = false;
    bool m_balancesProposed = false; // to the column rows laid out
    // Cursors of their own for ReadMovements: the screen's stay where they are.
    store::Table m_columnRows;
    settlement::SettlementReader m_settlementReader;
    // The number the next new header shows when it is already known; 0: read from the counter.
    int m_nextNumber = 0;

    ColumnScreen *m_screen = nullptr;
};

} // namespace desk::rowdesk
