#include "UFrmRicercaCausaliMastrino.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/store/Table.h"

#include <QVBoxLayout>

namespace desk::ledger {

TFrmRicercaCausaliMastrino::TFrmRicercaCausaliMastrino(store::Table &reasons, store::Table &header,
                                                       controls::Edit &reasonDescription,
                                                       QWidget *parent)
    : QDialog(parent), m_reasons(reasons), m_header(header), m_reasonDescription(reasonDescription)
{
    setWindowTitle(QStringLiteral(
        "Ricerca Causali Mastrino                       (INVIO Conferma - ESC Abbandona)"));
    resize(560, 320);
    DBGrid1 = new controls::DataGrid(this);
    m_reasons.open();
    DBGrid1->setTable(&m_reasons,
                      {{QStringLiteral("Causale"), QStringLiteral("Causale"), 70},
                       {QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 400}});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &controls::DataGrid::chosen, this, &TFrmRicercaCausaliMastrino::Choose);
    connect(DBGrid1, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    DBGrid1->setFocus();
}

void TFrmRicercaCausaliMastrino::Choose()
{
    if (!m_reasons.isEmpty()) {
        m_header.setValue(QStringLiteral("CausaleMastrino"),
                          m_reasons.value(QStringLiteral("Causale")));
        m_reasonDescription.setText(
            m_reasons.fieldByName(QStringLiteral("Descrizione")).asString());
    }
    accept();
}

} // namespace desk::ledger
