#pragma once

#include "bills/PremiumBillHost.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace desk::test {

// One premium bill as the operator types it.
struct Bill
{
    QString ramo;
    QString quietanza;
    double premio = 0.0;
    QString esito;
    QString colonna;
};

// Stands in for the premium-bill window in these tests: on opening it stores the given bills
// through the host's bill table (so the data module's bill rules run), then waits modally for
// F2 (bills kept) or ESC (the policy's bills thrown away), as the real window ends.
class BillWindowStandIn : public QDialog
{
    Q_OBJECT
public:
    BillWindowStandIn(bills::PremiumBillHost &host, const QList<Bill> &bills,
                      QWidget *parent = nullptr);

    // Bills of the policy already present when the window opened.
    int billsFound() const { return m_found; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void abandon();

    bills::PremiumBillHost &m_host;
    int m_found = 0;
};

} // namespace desk::test
