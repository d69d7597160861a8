#pragma once

#include "posting/Registration.h"
#include "runtime/store/KeptRead.h"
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
    virtual void setReasonPending(bool pending) = 0;
    virtual QString descriptionText() const = 0; // operationDescriptionBox
    virtual QString reasonText() const = 0;      // causaleBox
};

// The data module of rowdesk: every table the program touches, the work tables in which one
// registration is composed, their row rules, and the posting into the shared tables.
class RowDeskData : public QObject, public settlement::PostableRegistration
{
    Q_OBJECT
public:
    explicit RowDeskData(QObject *parent = nullptr);
    ~RowDeskData() override;

    void setScreen(ColumnScreen *screen) { m_screen = screen; }

    // What the boxes and grids bind to; their rows change only through the verbs below.
    store::Table &header() { return headerWork; }
    store::Table &columnRows() { return colonneWork; }
    store::Table &reasons() { return causaliTable; }
    store::Table &agents() { return produttoriTable; }
    settlement::SettlementTables &settlementTables() { return m_settlement; }

    // The work tables emptied and the first registration laid out.
    void openFirstRegistration();
    void buildColumnList();
    void emptySettlementTables();
    QString reasonDescription(const QString &code);
    bool knowsReason(const QString &code);
    void editHeader();
    void setReason(const QString &code);
    // The registration typed so far thrown away and a new one laid out, its number as shown.
    void abandonRegistration();
    // The day's carry-forward takes number 0, which leaves the counter alone.
    void markCarryForward();
    // The number shown: the registration's, none before its header is open.
    std::optional<int> shownNumber();
    // The counter read again: the header takes the number it gives.
    void takeNextNumber();
    // The header's agent: a code of Produttori takes that agent with the withholding's rate and
    // amount; any other code, or none, leaves the header without an agent. The agent's name, none
    // when there is no such agent.
    std::optional<QString> setAgent(const QString &code);
    bool carryForwardDone();
    // The carry-forward proposed as the desk's last closing before the day left its columns: a
    // positive balance as the column's entry, a negative one as its exit; the operator may change
    // each before F9. Once per registration laid out; nothing when the desk has no such closing.
    void proposeCarriedBalances();
    // Whether any column row holds an amount.
    bool columnsMoved();
    // The first column row, its amounts being typed.
    void editFirstColumnRow();
    bool editingColumnRow() { return colonneWork.isEditing(); }
    // The column row being typed is stored: always, or only when changed.
    void storeColumnRow();
    void storeChangedColumnRow();

    // What the registration moves and how it is settled, as the work tables hold them now
    // (nothing saved or dropped): the moved column rows, the settlement, the Euro rate and the
    // total they make. The screen shows its total and squaring; the posting composes on it.
    posting::Registration readMovements() override;
    // The registration to post: the rows still pending saved, then the header, the moved column
    // rows and the settlement.
    posting::Registration composeRegistration() override;
    void giveChange(double change) override;
    // After a posting: the work tables emptied and the next registration laid out in one go;
    // beforeLayout runs in between, for what the screen clears.
    void openNextRegistration(const posting::PostedRegistration &posted,
                              const std::function<void()> &beforeLayout = {}) override;

signals:
    // The registration's number and date, as the header now holds them.
    void registrationShown(const QString &number, const QDate &date);
    // Another number for the same registration: the carry-forward's 0, the counter read again.
    void numberShown(const QString &number);

private:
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
    settlement::SettlementTables m_settlement{headerWork,  drawerWork,   transfersWork,
                                              chequesWork, bankAccounts, bankRegister};

    void onHeaderNewRecord(store::Table &t);
    void setHeaderAgentText(store::Field &field, const QString &text);
    void onColonnaNewRecord(store::Table &t);
    bool colonnaBeforePost(store::Table &t);
    void setColonnaEntrataText(store::Field &field, const QString &text);
    void setColonnaUscitaText(store::Field &field, const QString &text);

    void layOutNextRegistration(int nextNumber, const QDate &nextDate);
    void resetColumnRows();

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
    // The moved column rows readMovements reads, kept while nothing is written to the work
    // tables.
    store::KeptRead<QList<posting::ColumnRow>> m_movedColumns{store::FondoDatLocale};
    // The number the next new header shows when it is already known; 0: read from the counter.
    int m_nextNumber = 0;
    // Its date when already known: the working date the posting before took under the books'
    // lock, which the next posting takes again. Invalid: read from the agency record.
    QDate m_nextDate;

    ColumnScreen *m_screen = nullptr;
};

} // namespace desk::rowdesk
