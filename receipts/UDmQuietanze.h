#pragma once

#include "bills/PremiumBillHost.h"
#include "bills/PremiumBillRules.h"
#include "runtime/store/Query.h"
#include "runtime/store/Table.h"
#include "runtime/suite/RegistrationKey.h"

#include <QDate>
#include <QObject>
#include <QString>

class QWidget;

namespace desk::settlement {
class SettlementHost;
}

namespace desk::receipts {

// What the data module's row rules read of and write to the main screen.
class ReceiptScreen
{
public:
    virtual ~ReceiptScreen() = default;
    virtual int CashDesk() const = 0;
    virtual bool AccountingLinkOn() const = 0;
    // Squaring: the last squaring computed when registering; the compensation row carries it.
    virtual double LastSquaring() const = 0;
    // ListClosed: after the first F2 a policy row without number is discarded, not refused.
    virtual bool IsListClosed() const = 0;
    // ModifyingRow: F3 stores the current policy row again.
    virtual bool IsModifyingRow() const = 0;
    // LbNumero and LbData: the registration being composed.
    virtual void ShowRegistration(const QString &number, const QDate &date) = 0;
    virtual QString NumberText() const = 0;
    virtual QDate DateShown() const = 0;
    virtual QDate CollectionDate() const = 0; // datatitoli
    virtual void FocusPolicyNumber() = 0;     // DBEditN6
    virtual void ShowBillTotals(const QString &count,
                                const QString &total) = 0; // stquante, stTotale
    // After a posting: collection date, bill count, total and payer emptied, squaring "0".
    virtual void ClearDisplay() = 0;
    // The status-bar notice of the last posting (empty clears it).
    virtual void ShowPostingNotice(const QString &text) = 0;
    virtual QWidget *Window() = 0;
    virtual settlement::SettlementHost &Host() = 0;
};

// The data module of slipdesk: every table the program touches, the work tables in which a
// registration of premium bills is composed (header, policies, their bills, settlement), their
// row rules, and the posting into the shared tables.
class TDmQuietanze : public QObject, public bills::PremiumBillHost
{
    Q_OBJECT
public:
    explicit TDmQuietanze(QObject *parent = nullptr);
    ~TDmQuietanze() override;

    void SetScreen(ReceiptScreen *screen) { m_screen = screen; }

    void PrepareWorkTables();
    QString ReasonDescription(const QString &code);
    void EmptyRegistrationTables();
    void CreateDrawerTable();
    void DeleteDrawerFiles();
    double PolicyPremiumTotal(const QString &policy);
    void RefreshBillTotals();

    // Writes the registration into the shared tables as one unit and opens the next one.
    // choice: 1 Resto, 2 Compensa (adds the compensation row with description), 3 Forza or
    // nothing to square. Returns the number the registration was posted under.
    int PostRegistration(int choice, const QString &description, double total);

    // PremiumBillHost
    store::Table &BillTable() override { return TbTitoliTmp; }
    void SetAbandoning(bool abandoning) override { m_billRules.SetAbandoning(abandoning); }

    // Sum of Premio of the registration's bills whose outcome is not "A".
    double RegistrationTotal = 0.0;
    QString LinkAgent;

    store::Table TbMovimenti;
    store::Table TbColonne;
    store::Table TbTitoli;
    store::Table TbFinanziario;
    store::Table TbAssegni;
    store::Table TbDsColonne;
    store::Table TbCausaliMastrino;
    store::Table TbAbi;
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
    // The bills shown are those of the policy row as stored: a number typed on a row and refused
    // (a duplicate) never reaches another policy's bills.
    void LinkBills(const QString &policy);
    void LinkBillsToCurrentPolicy();

    int WriteRegistration(int choice, const QString &description, double total);
    void AppendCompensationRow(const suite::RegistrationKey &key, const QString &description);
    void LinkLedgerEntries(int cassa, int number, const QDate &date);
    void OpenNextRegistration();

    ReceiptScreen *m_screen = nullptr;
    QString m_linkedPolicy;
    bills::BillRowRules m_billRules;
    store::Query QTotalePolizza;
    store::Query QPerCoge;
};

} // namespace desk::receipts
