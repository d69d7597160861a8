#pragma once

#include "bills/PremiumBillHost.h"
#include "bills/PremiumBillRules.h"
#include "runtime/store/Query.h"
#include "runtime/store/Table.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace desk::postal {

// What the data module's row rules read of, and show on, the main screen.
class PostalScreen
{
public:
    virtual ~PostalScreen() = default;
    virtual int CashDesk() const = 0;
    virtual bool AccountingLinkOn() const = 0;
    virtual bool ListIsClosed() const = 0;     // ListClosed
    virtual bool RowBeingModified() const = 0; // ModifyingRow
    // LbNumero and LbData: the registration being composed.
    virtual void ShowRegistration(const QString &number, const QDate &date) = 0;
    virtual QString NumberText() const = 0;
    virtual QDate DateShown() const = 0;
    virtual QDate CollectionDate() const = 0;     // datatitoli
    virtual QString PolicyNumberText() const = 0; // DBEditN6
    virtual void FocusPolicyNumber() = 0;
    virtual void ShowBillTotals(const QString &count,
                                const QString &total) = 0; // stquante, stTotale
    virtual double ComputeSquaring() = 0;
    // The status-bar notice of the last posting (empty clears it).
    virtual void ShowPostingNotice(const QString &text) = 0;
    virtual QWidget *Window() = 0;
};

// The data module of stubdesk: every table the program touches, the work tables in which one
// policy payment is composed, their row rules, and the posting into the shared tables.
class TDmCCPostali : public QObject, public bills::PremiumBillHost
{
    Q_OBJECT
public:
    explicit TDmCCPostali(QObject *parent = nullptr);
    ~TDmCCPostali() override;

    void SetScreen(PostalScreen *screen) { m_screen = screen; }

    void PrepareWorkTables();
    QString ReasonDescription(const QString &code);
    void EmptyRegistrationTables();
    void CreateDrawerTable();
    void DeleteDrawerFiles();
    double PolicyPremiumTotal(const QString &policy);
    int PolicyBillCount(const QString &policy);
    void RefreshBillTotals();
    // Deletes the current policy row with its bills (a row not yet stored is dropped).
    void DeleteCurrentPolicy();
    // The bills of the policy row the cursor stands on, read afresh.
    void ReloadPolicyBills();
    // NumeroCC of the postal account (ABI "0001", CAB "00001"); none when the register lacks it.
    std::optional<QString> PostalAccountNumber();

    // Writes the registration into the shared tables as one unit and opens the next one.
    // Returns the number the registration was posted under.
    int PostRegistration(double total);

    // PremiumBillHost
    store::Table &BillTable() override { return TbTitoliTmp; }
    void SetAbandoning(bool abandoning) override { m_billRules.SetAbandoning(abandoning); }

    double RegistrationTotal = 0.0;
    QString LinkAgent;

    store::Table TbMovimenti;
    store::Table TbColonne;
    store::Table TbTitoli;
    store::Table TbFinanziario;
    store::Table TbDsColonne;
    store::Table TbCausaliMastrino;
    store::Table TbBanche;
    store::Table TbZone;
    store::Table TbMovimentiTmp;
    store::Table TbPolizzeTmp;
    store::Table TbPolizze2Tmp;
    store::Table TbTitoliTmp;
    store::Table TbColonneTmp;
    store::Table CassettoTmp;
    store::Table TbFinanziarioTmp;
    store::Table TbAssegniTmp;

private:
    void TbMovimentiTmpNewRecord(store::Table &t);
    bool TbPolizzeTmpBeforePost(store::Table &t);
    void TbPolizzeTmpAfterPost(store::Table &t);
    void TbFinanziarioTmpNewRecord(store::Table &t);

    // The one place where the premium-bill window opens.
    void ShowBillWindow();

    int WriteRegistration(double total);
    void LinkLedgerEntries(int number);
    void OpenNextRegistration();

    PostalScreen *m_screen = nullptr;
    bills::BillRowRules m_billRules;
    store::Query QTotalePolizza;
    store::Query QPostPolizza;
    store::Table QPerCoge; // the agents'-column rows of the registration just posted
};

} // namespace desk::postal
