#pragma once

#include "settlement/SettlementHost.h"

#include "runtime/store/Table.h"

#include <QWidget>

namespace desk::test {

// The program around the settlement windows, in miniature: the work tables with the settlement
// row rules attached as a data module attaches them, and the squaring computed from the tables
// as a main screen computes it. The aliases must exist before it is built.
class SettlementTestHost : public settlement::SettlementHost
{
public:
    SettlementTestHost();
    ~SettlementTestHost() override;

    // Column entries minus exits, minus drawer cash and cheques (Lire at the rate) and transfers.
    double computeSquaring() override;
    double operationTotal() const override { return m_operationTotal; }
    double euroRate() const override { return rate; }
    void enterConfirmMode() override { ++confirmModeCalls; }
    void showSquaringText(const QString &text) override { squaringText = text; }
    int settlementTop() const override { return 40; }

    // The operation total settled as the work tables hold it, at the rate.
    posting::Registration settledRegistration() override;
    settlement::SettlementTables &tables() override { return m_tables; }

    // Opens the financial transfer window as the main screen does, on the squaring of now.
    void settle();

    double rate = 1936.27;
    int confirmModeCalls = 0;
    QString squaringText;
    QWidget hostScreen;

    store::Table headerWork;
    store::Table drawerWork;
    store::Table transfersWork;
    store::Table chequesWork;
    store::Table bankAccounts;
    store::Table bankRegister;

private:
    double m_operationTotal = 0.0;
    settlement::SettlementTables m_tables{headerWork,  drawerWork,   transfersWork,
                                          chequesWork, bankAccounts, bankRegister};
};

} // namespace desk::test
