#include "BillWindowStandIn.h"

#include "runtime/store/Table.h"

#include <QKeyEvent>

namespace desk::test {

BillWindowStandIn::BillWindowStandIn(bills::PremiumBillHost &host, const QList<Bill> &bills,
                                     QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("TITOLI"));
    store::Table &table = host.BillTable();
    table.open();
    m_found = table.recordCount();
    for (const Bill &bill : bills) {
        if (table.state() != store::Table::State::Insert)
            table.append();
        table.setValue(QStringLiteral("Ramo"), bill.ramo);
        table.setValue(QStringLiteral("Quietanza"), bill.quietanza);
        table.setValue(QStringLiteral("Premio"), bill.premio);
        table.setValue(QStringLiteral("Mora"), 0.0);
        table.setValue(QStringLiteral("Esito"), bill.esito);
        table.setValue(QStringLiteral("Colonna"), bill.colonna);
        table.post(); // the host appends the next empty bill
    }
}

void BillWindowStandIn::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        accept();
        break;
    case Qt::Key_Escape:
        abandon();
        reject();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void BillWindowStandIn::abandon()
{
    m_host.SetAbandoning(true);
    store::Table &table = m_host.BillTable();
    table.cancel();
    while (table.recordCount() > 0) {
        table.first();
        table.remove();
    }
}

} // namespace desk::test
