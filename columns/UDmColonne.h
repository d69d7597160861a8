#pragma once

#include "posting/Registration.h"
#include "runtime/store/Table.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace desk::settlement {
class SettlementHost;
}

namespace desk::columns {

// What the data module's row rules read of the main screen.
class ColumnScreen
{
public:
    virtual ~ColumnScreen() = default;
    virtual int CashDesk() const = 0;
    virtual bool AccountingLinkOn() const = 0;
    // LbNumero and LbData: the registration being composed.
    virtual void ShowRegistration(const QString &number, const QDate &date) = 0;
    virtual void SetReasonPending(bool pending) = 0;
    virtual QString DescriptionText() const = 0; // dbDsOperazione
    virtual QString ReasonText() const = 0;      // DbCM
    virtual void ClearDisplay() = 0;
    // Tells the operator, without stopping the work, what became of the registration just posted.
    virtual void ShowPostingNotice(const QString &text) = 0;
    virtual settlement::SettlementHost &Host() = 0;
};

// The data module of rowdesk: every table the program touches, the work tables in which one
// registration is composed, their row rules, and the posting into the shared tables.
class TDmColonne : public QObject
{
    Q_OBJECT
public:
    explicit TDmColonne(QObject *parent = nullptr);
    ~TDmColonne() override;

    void SetScreen(ColumnScreen *screen) { m_screen = screen; }

    void PrepareWorkTables();
    void BuildColumnList();
    void EmptySettlementTables();
    QString ReasonDescription(const QString &code);
    bool CarryForwardDone();
    // Whether any column row holds an amount.
    bool ColumnsMoved() const;
    void CreateDrawerTable();
    void DeleteDrawerFiles();

    // Writes the registration into the shared tables as one unit and opens the next one.
    // squaring: the operator's choice when the settlement did not square, none when it squares
    // (which the posting checks); a caller that asks nobody posts it as forced, the difference
    // left open. compensationDescription: the compensation row's, for Compensa. Returns the
    // number the registration was posted under.
    int PostRegistration(double operationTotal,
                         std::optional<posting::SquaringChoice> squaring =
                             posting::SquaringChoice::Forza,
                         const QString &compensationDescription = QString());

    // Values handed to the accounting link for the agents'-column row being linked.
    double Withholding = 0.0;
    QString LinkAgent;

    store::Table TbMovimenti;
    store::Table TbColonne;
    store::Table TbFinanziario;
    store::Table TbAssegni;
    store::Table TbDsColonne;
    store::Table TbProduttori;
    store::Table TbCausaliMastrino;
    store::Table TbAbi;
    store::Table TbBanche;
    store::Table TbMovimentiTmp;
    store::Table TbColonneTmp;
    store::Table TbFinanziarioTmp;
    store::Table TbAssegniTmp;
    store::Table CassettoTmp;

private:
    void TbMovimentiTmpNewRecord(store::Table &t);
    void TbMovimentiTmpAgenteSetText(store::Field &field, const QString &text);
    void TbColonneTmpNewRecord(store::Table &t);
    bool TbColonneTmpBeforePost(store::Table &t);
    void TbColonneTmpColonnaEntrataSetText(store::Field &field, const QString &text);
    void TbColonneTmpColonnaUscitaSetText(store::Field &field, const QString &text);

    posting::Registration ComposeRegistration(double operationTotal);
    void LinkLedgerEntries(const posting::Registration &registration, int number);
    void OpenNextRegistration(int nextNumber);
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
    // The number the next new header shows when it is already known; 0: read from the counter.
    int m_nextNumber = 0;

    ColumnScreen *m_screen = nullptr;
};

} // namespace desk::columns
