#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;

namespace desk::controls {
class DateEdit;
class DbEdit;
class Edit;
} // namespace desk::controls

namespace desk::ledger {

class LedgerEntryData;

// "Aggancio Contabile": the operator completes one general-ledger entry for an agents'-column
// movement of a registration just posted. The entry is the CogeTmp row of the data module, edited
// through the bound boxes; the six account code boxes are plain boxes, written back to Conto and
// Contropartita when one of them is left. F2 confirms (the entry goes to Coge), ESC abandons;
// nothing else closes the window.
class LedgerEntryDialog : public QDialog
{
    Q_OBJECT
public:
    // dm: the data module of this one entry, owned by the caller.
    explicit LedgerEntryDialog(LedgerEntryData &dm, QWidget *parent = nullptr);

    // The entry being composed, and the tables its searches read.
    LedgerEntryData &ledgerData() { return m_dm; }

    // Starts the entry for one movement and shows the window modally until F2 or ESC. agente:
    // whose account becomes the partita when the reason's partita is the agents' group.
    void enterLedgerEntry(int desk, int numeroRegistrazione, const QDate &dataRegistrazione,
                          double entrata, double uscita, const QString &agente);

    // Closing is the business of ESC and F2 only.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The boxes of one account: mastro, conto, sottoconto and the description beside them.
    struct AccountBoxes
    {
        controls::Edit *mastro;
        controls::Edit *conto;
        controls::Edit *sottoconto;
        controls::Edit *description;
        bool contropartita;
        QString joined() const;
    };

    void buildControls();
    controls::DbEdit *boundBox(const QString &name, const QString &field);
    controls::Edit *codeBox(const QString &name, int maxLength);
    void wireCodeBoxes(AccountBoxes &side);
    const AccountBoxes *sideOf(const QObject *box) const;

    void showAccounts(const QString &conto, const QString &contropartita);
    void refreshAccountDescriptions();
    void showLegend(const QString &text);
    void hideLegend();
    bool askConfirmation(const QString &question);
    static void placeSearch(QDialog *search, int top, int height);

    void onCausaleEnter();
    void onCausaleExit();
    void causaleKeyDown();
    void onAccountCodeEnter();
    void onPartitaCodeExit();       // the three partita boxes
    void onContropartitaCodeExit(); // the three contropartita boxes
    // F4 in any of the six code boxes: the account search from the codes typed on that side.
    void accountCodeKeyDown(QObject *box);
    void onAllowanceEnter();
    // The letter boxes take only d and a, stored in lower case.
    // Every key pressed in a box of the entry, before the box sees it.
    bool entryKeyDown(QObject *box, QKeyEvent *key);
    bool signKeyPress(QObject *box, QKeyEvent *event);
    bool handleWindowKey(QKeyEvent *event);
    void clearEntry();

    LedgerEntryData &m_dm;

    controls::DbEdit *causaleBox;
    controls::DbEdit *causaleDescriptionBox;
    controls::DbEdit *extraDescriptionBox;
    controls::DbEdit *partitaSignBox;
    controls::DbEdit *contropartitaSignBox;
    controls::DbEdit *entryAmountBox;
    controls::DbEdit *exitAmountBox;
    controls::DbEdit *sundryAmountBox;
    controls::DbEdit *allowanceBox;
    controls::DbEdit *documentNumberBox;
    controls::DateEdit *documentDateBox;
    controls::DbEdit *referenceBox;
    controls::DbEdit *yearBox;
    AccountBoxes m_partita;
    AccountBoxes m_contropartita;
    QLabel *causaleSearchHint;
    QLabel *legendLabel;
};

// The accounting link of one movement, as the three postings call it: creates the data module
// and the screen, runs the entry, frees both. A failure of the link is shown in the standard
// error box and ends only the link: the registration is already posted and the posting goes on.
void linkLedgerEntry(int desk, int numeroRegistrazione, const QDate &dataRegistrazione,
                     double entrata, double uscita, const QString &agente);

} // namespace desk::ledger
