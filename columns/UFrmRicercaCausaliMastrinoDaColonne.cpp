/*
 * Shows the ledger reasons in a grid; choosing a row copies its code into the header work row and
 * its description into the caller's edit box, while ESC rejects the dialog without writing.
 */
#include "UFrmRicercaCausaliMastrinoDaColonne.h"

#include "UDmColonne.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"

#include <QVBoxLayout>

namespace desk::columns {

TFrmRicercaCausaliMastrinoDaColonne::TFrmRicercaCausaliMastrinoDaColonne(TDmColonne &dm,
                                                                         controls::Edit &reasonDescription,
                                                                         QWidget *parent)
    : QDialog(parent), m_dm(dm), m_reasonDescription(reasonDescription)
{
    setWindowTitle(QStringLiteral("Ricerca Causali Mastrino                       (INVIO Conferma - ESC Abbandona)"));
    resize(560, 320);
    DBGrid1 = new controls::DataGrid(this);
    // The dialog opens the table itself before handing it to the grid, so the caller need not have
    // done so.
    m_dm.TbCausaliMastrino.open();
    DBGrid1->setTable(&m_dm.TbCausaliMastrino, {{QStringLiteral("Causale"), QStringLiteral("Causale"), 70},
                                               {QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 400}});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &controls::DataGrid::chosen, this, &TFrmRicercaCausaliMastrinoDaColonne::Choose);
    connect(DBGrid1, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    DBGrid1->setFocus();
}

void TFrmRicercaCausaliMastrinoDaColonne::Choose()
{
    store::Table &reasons = m_dm.TbCausaliMastrino;
    // An empty table has no current row to copy: the dialog still closes as accepted, but header
    // and description keep what they held.
    if (!reasons.isEmpty()) {
        m_dm.TbMovimentiTmp.setValue(QStringLiteral("CausaleMastrino"), reasons.value(QStringLiteral("Causale")));
        m_reasonDescription.setText(reasons.fieldByName(QStringLiteral("Descrizione")).asString());
    }
    accept();
}

} // namespace desk::columns
