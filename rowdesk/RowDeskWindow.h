#pragma once

#include "RowDeskData.h"

#include "runtime/controls/ConfirmLock.h"
#include "runtime/frame/MainFrame.h"
#include "settlement/SettlementHost.h"

#include <QLabel>

class QKeyEvent;

namespace desk::controls {
class DbEdit;
class Edit;
class RecordGrid;
class ExitButton;
} // namespace desk::controls

namespace desk::rowdesk {

// The main window of rowdesk: one column registration at a time, from the ledger reason to the
// posting, with the squaring always in view.
class RowDeskWindow : public frame::MainFrame,
                      public ColumnScreen,
                      public settlement::SettlementHost,
                      public settlement::PostingScreen
{
    Q_OBJECT
public:
    explicit RowDeskWindow(RowDeskData &dm, QWidget *parent = nullptr);
    ~RowDeskWindow() override;

    // RegistrationScreen
    int desk() const override { return agency().desk; }
    // registrationNumberLabel and registrationDateLabel, as the data module lays out a header.
    void showRegistration(const QString &number, const QDate &date);
    settlement::SettlementHost *settlement() override { return this; }

    // ColumnScreen
    void setReasonPending(bool pending) override { reasonPending = pending; }
    QString descriptionText() const override;
    QString reasonText() const override;

    // SettlementHost
    double computeSquaring() override;
    double operationTotal() const override { return m_operationTotal; }
    double euroRate() const override { return agency().euroRate; }
    void enterConfirmMode() override;
    void showSquaringText(const QString &text) override;
    int settlementTop() const override;
    posting::Registration settledRegistration() override { return m_dm.readMovements(); }
    settlement::SettlementTables &tables() override { return m_dm.settlementTables(); }

    // PostingScreen
    bool goOnDespiteCash(const posting::CashVerdict &verdict) override;
    posting::SquaringChoice askSquaring(double squaring) override;
    QString compensationDescription(const posting::Registration &registration) override;
    // In the status bar; another number than the one shown also beside the header.
    void showPostingNotice(const posting::Registration &registration,
                           const posting::PostedRegistration &posted) override;
    bool accountingLinkOn() const override { return agency().accountingLinkOn; }
    void clearDisplay() override;

    void enterEntryMode();
    void showSquaring();

    bool reasonPending = false;
    bool abandoning = false;
    double shownSquaring = 0.0;

private:
    void buildWindow();
    void openWorkTables();
    void onCausaleEnter();
    void onCausaleExit();
    bool causaleKeyDown(QKeyEvent *key);
    bool forwardFunctionKey(controls::DbEdit *box, QKeyEvent *key);
    void onAgentEnter();
    void onAgentExit();
    bool agentKeyDown(QKeyEvent *key);
    void onColonneGridEnter();
    void amountExit();
    bool colonneGridKeyDown(QKeyEvent *key);
    void abandonRegistration();
    void registerOperation();
    void storePendingAmounts();
    void settle();
    void restoreOrdinaryNumber();
    void refreshRegistrationNumber();
    bool registrationTyped() const;

    RowDeskData &m_dm;
    double m_operationTotal = 0.0;
    bool m_f2On = true;
    bool m_f3On = false;
    bool m_f9On = false;

    QLabel *registrationNumberLabel = nullptr;
    QLabel *registrationDateLabel = nullptr;
    QLabel *postingNoticeLabel = nullptr; // what became of the registration posted before this one
    controls::DbEdit *causaleBox = nullptr;
    QLabel *causaleHint = nullptr;
    controls::Edit *causaleDescriptionBox = nullptr;
    QLabel *squaringLabel = nullptr;
    controls::DbEdit *operationDescriptionBox = nullptr;
    controls::DbEdit *agentBox = nullptr;
    QLabel *agentSearchHint = nullptr;
    controls::Edit *agentNameBox = nullptr;
    controls::RecordGrid *colonneGrid = nullptr;
    controls::DbEdit *entryAmountBox = nullptr;
    controls::DbEdit *exitAmountBox = nullptr;
    QLabel *operationTotalLabel = nullptr;
    controls::Edit *confirmFocusBox = nullptr;
    QLabel *legend = nullptr;
    QWidget *headerPanel = nullptr; // the header panel; the settlement window opens below it

    controls::ConfirmLock m_confirmLock; // the header and the columns while confirming
};

} // namespace desk::rowdesk
