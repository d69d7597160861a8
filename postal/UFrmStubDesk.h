#pragma once

#include "UDmCCPostali.h"

#include "runtime/store/Query.h"
#include "runtime/suite/MainFrame.h"

#include <QLabel>

class QKeyEvent;

namespace desk::controls {
class DateEdit;
class DbEdit;
class Edit;
class RecordGrid;
} // namespace desk::controls

namespace desk::postal {

// The main window of stubdesk: one policy paid into the agency's postal current account, posted
// as soon as its bills are in, settled by one transfer onto that account.
class TFrmStubDesk : public suite::MainFrame, public PostalScreen
{
    Q_OBJECT
public:
    explicit TFrmStubDesk(TDmCCPostali &dm, QWidget *parent = nullptr);
    ~TFrmStubDesk() override;

    // PostalScreen
    int CashDesk() const override { return m_cashDesk; }
    bool AccountingLinkOn() const override { return m_accountingLinkOn; }
    bool IsListClosed() const override { return ListClosed; }
    bool IsModifyingRow() const override { return ModifyingRow; }
    void ShowRegistration(const QString &number, const QDate &date) override;
    QString NumberText() const override;
    QDate DateShown() const override;
    QDate CollectionDate() const override;
    QString PolicyNumberText() const override;
    void FocusPolicyNumber() override;
    void ShowBillTotals(const QString &count, const QString &total) override;
    double ComputeSquaring() override;
    QWidget *Window() override { return this; }
    void ShowPostingNotice(const QString &text) override { ShowNotice(text); }

    void EnterEntryMode();
    void RegisterPostalSlip();

    double Squaring = 0.0;
    bool ListClosed = false;
    bool ModifyingRow = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void FormCreate();
    void DbCMEnter();
    void DbCMExit();
    void datatitoliEnter();
    void datatitoliExit();
    void GrigliaPolizzeEnter();
    bool GrigliaPolizzeKeyDown(QKeyEvent *key);
    void DBEditN3Enter();
    bool DBEditN6KeyPress(QKeyEvent *key);
    void AbandonRegistration();
    void DeletePolicyRow();
    void ModifyPolicyRow();
    bool PolicyStored();

    TDmCCPostali &m_dm;
    int m_cashDesk = 0;
    double m_euroRate = 0.0;
    bool m_accountingLinkOn = false;
    bool m_postingQueued = false;

    QLabel *LbNumero = nullptr;
    QLabel *LbData = nullptr;
    controls::DbEdit *DbCM = nullptr;
    controls::Edit *edCM = nullptr;
    QLabel *edSquadratura = nullptr;
    controls::DateEdit *datatitoli = nullptr;
    controls::RecordGrid *GrigliaPolizze = nullptr;
    controls::DbEdit *DBEditN3 = nullptr;
    controls::DbEdit *DBEditN6 = nullptr;
    controls::DbEdit *DBEditN7 = nullptr;
    QLabel *stquante = nullptr;
    QLabel *stTotale = nullptr;
    controls::Edit *TF8 = nullptr;
    QLabel *Legenda = nullptr;

    store::Query QtitTmp;
    store::Query QTitaTmp;
    store::Query QSFinTmp;
    store::Query QSCasTmp;
};

} // namespace desk::postal
