#pragma once

#include "premiums/PremiumCollection.h"

#include "runtime/controls/ConfirmLock.h"
#include "runtime/frame/MainFrame.h"
#include "settlement/PostingStep.h"

#include <QLabel>

class QGridLayout;
class QKeyEvent;

namespace desk::controls {
class DateEdit;
class DbEdit;
class Edit;
class RecordGrid;
} // namespace desk::controls

namespace desk::premiums {

// The texts by which the collection windows tell themselves apart.
struct CollectionWindowTexts
{
    QString title;         // the header panel
    QString reasonCaption; // beside causaleBox
    QString dateCaption;   // beside collectionDateBox
    QString listCaption;   // above the policy list; none when empty
    QString payerHead;     // over payerBox
    QString countCaption;  // beside billCountLabel
    QString totalCaption;  // beside billTotalLabel
    bool euroAfterTotal = false;
};

// The main window of a collection of premium bills: the registration's header (number, date,
// ledger reason, squaring, collection date), the policy list with payer, policy and amount, the
// bill count and total, the legend and the focus path through them. The programs add how the
// reason is checked, how the list is closed and how the registration is posted.
class PremiumCollectionFrame : public frame::MainFrame,
                               public PremiumCollectionScreen,
                               public settlement::PostingScreen
{
    Q_OBJECT
public:
    PremiumCollectionFrame(const suite::ProgramInfo &program, const CollectionWindowTexts &texts,
                           PremiumCollectionData &data, QWidget *parent = nullptr);
    ~PremiumCollectionFrame() override;

    // RegistrationScreen
    int desk() const override { return agency().desk; }
    // registrationNumberLabel and registrationDateLabel, as the data module lays out a header.
    void showRegistration(const QString &number, const QDate &date);

    // PremiumCollectionScreen
    bool isListClosed() const override { return listClosed; }
    bool isModifyingRow() const override { return modifyingRow; }
    QDate collectionDate() const override;
    void focusPolicyNumber() override;
    // billCountLabel and billTotalLabel, as the data module counts the bills.
    void showBillTotals(qsizetype count, double total);

    // The registration's bills less the advances, the transfers and the drawer.
    double computeSquaring();

    // PostingScreen
    // The verdict told; stubdesk's postal transfer takes no cash, slipdesk settles again.
    bool goOnDespiteCash(const posting::CashVerdict &verdict) override;
    posting::SquaringChoice askSquaring(double squaring) override;
    // The first policy's payer.
    QString compensationDescription(const posting::Registration &registration) override;
    // The status-bar notice of the last posting.
    void showPostingNotice(const posting::Registration &registration,
                           const posting::PostedRegistration &posted) override;
    bool accountingLinkOn() const override { return agency().accountingLinkOn; }

    virtual void enterEntryMode();

    bool listClosed = false;
    bool modifyingRow = false;

protected:
    // Reads the agency's settings and lays out the first registration; the program calls it
    // once its data module knows the screen.
    void openWorkTables();
    // The hint shown under the ledger reason.
    void placeReasonHint(QLabel *hint);
    // The registration's tables emptied and a new header begun.
    void resetRegistration();
    // A collection without a bill is not posted: the operator is told so and goes on typing.
    bool refusedWithoutBills();
    // F3: the stored policy row is stored again, which reopens the window on its bills.
    void storePolicyRowAgain();
    // A key typed in policyNumberBox: true when it is refused or already handled.
    bool policyNumberKeyPress(QKeyEvent *key);

    virtual void onCausaleEnter();
    virtual void onCausaleExit() = 0;
    virtual void onCollectionDateExit() = 0;
    virtual void onPayerEnter() = 0;
    virtual bool policyGridKeyDown(QKeyEvent *key) = 0;
    // Whether the policy row already has bills entered.
    virtual bool policyBillsEntered() = 0;
    // The policy number of the row being stored, as the program reads it.
    virtual QString typedPolicyNumber() const;

    QWidget *headerPanel = nullptr; // the header panel; windows of the program open below it
    QLabel *registrationNumberLabel = nullptr;
    QLabel *registrationDateLabel = nullptr;
    QLabel *causaleCaption = nullptr;
    controls::DbEdit *causaleBox = nullptr;
    controls::Edit *causaleDescriptionBox = nullptr;
    QLabel *squaringLabel = nullptr;
    controls::DateEdit *collectionDateBox = nullptr;
    controls::RecordGrid *policyGrid = nullptr;
    controls::DbEdit *payerBox = nullptr;
    controls::DbEdit *policyNumberBox = nullptr;
    controls::DbEdit *policyAmountBox = nullptr;
    QLabel *billCountLabel = nullptr;
    QLabel *billTotalLabel = nullptr;
    controls::Edit *confirmFocusBox = nullptr;
    QLabel *legend = nullptr;
    controls::ConfirmLock confirmLock; // the header and the policy list while confirming

private:
    void buildWindow(const CollectionWindowTexts &texts);
    void onCollectionDateEnter();
    void onPolicyGridEnter();
    // The store rule of the policy table: the data module checks the row, the premium-bill window
    // takes its bills, the data module keeps their sum. False leaves the row unstored.
    bool storePolicyRow();

    PremiumCollectionData &m_data;
    QGridLayout *m_headerGrid = nullptr;
};

} // namespace desk::premiums
