#pragma once

// One rowdesk registration typed into the work tables, for the posting benchmarks, on cash desk 1:
// five moved columns, a drawer, two transfers, three cheques; or fewer columns paid in cash.

#include "rowdesk/RowDeskData.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"

#include <QLabel>
#include <QWidget>

namespace desk::bench {

// What a registration moves: the first movedColumns column rows (100 each), settled by the drawer,
// two transfers and three cheques, or (cashOnly) by the drawer's cash alone.
struct RowDeskShape
{
    int movedColumns = 5;
    bool cashOnly = false;
};

inline void composeRegistration(rowdesk::RowDeskData &dm, QWidget &screen,
                                const RowDeskShape &shape = {})
{
    // Another writer moved the desk's counter since this registration was laid out: show the
    // number it will take, as a fresh layout would, so the posting has nothing to tell.
    const int next = suite::nextRegistrationNumber(1);
    screen.findChild<QLabel *>(QStringLiteral("registrationNumberLabel"))
        ->setText(QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0')));
    store::Table &header = dm.header();
    header.setValue("NumeroRegistrazione", next);
    header.setValue("CausaleMastrino", "VS01");
    header.setValue("DescrizioneOperazione", "BENCH");
    store::Table &rows = dm.columnRows();
    int moved = 0;
    for (rows.first(); !rows.eof() && moved < shape.movedColumns; rows.next(), ++moved) {
        rows.edit();
        rows.setValue("ColonnaEntrata", 100.0);
        rows.post();
    }
    store::Table &drawer = dm.settlementTables().drawer();
    drawer.open();
    drawer.edit();
    drawer.setValue("ContanteEuro", shape.cashOnly ? 100.0 * moved : 50.0);
    drawer.post();
    if (shape.cashOnly)
        return;
    store::Table &transfers = dm.settlementTables().transfers();
    transfers.open();
    for (int i = 0; i < 2; ++i) {
        transfers.append();
        transfers.setValue("NumeroCC", "1000");
        transfers.setValue("ABICAB", "030601600");
        transfers.post();
    }
    store::Table &cheques = dm.settlementTables().cheques();
    cheques.open();
    for (int i = 0; i < 3; ++i) {
        cheques.append();
        cheques.setValue("ABI", "0306");
        cheques.setValue("CAB", "01600");
        cheques.setValue("ImportoEuro", 50.0);
        cheques.post();
    }
    // as the cheque list leaves them: the drawer's cheque amounts the sums of its cheques
    dm.settlementTables().storeChequeTotals();
}

} // namespace desk::bench
