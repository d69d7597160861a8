#include "CausaleSearch.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/store/Table.h"

#include <QVBoxLayout>

namespace desk::ledger {

CausaleSearch::CausaleSearch(store::Table &reasons, store::Table &header,
                             controls::Edit &reasonDescription, QWidget *parent)
    : QDialog(parent), m_reasons(reasons), m_header(header), m_reasonDescription(reasonDescription)
{
    setWindowTitle(QStringLiteral(
        "Ricerca Causali Mastrino                       (INVIO Conferma - ESC Abbandona)"));
    resize(560, 320);
    causaleGrid = new controls::DataGrid(this);
    m_reasons.open();
    causaleGrid->setTable(&m_reasons,
                          {{QStringLiteral("Causale"), QStringLiteral("Causale"), 70},
                           {QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 400}});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(causaleGrid);
    connect(causaleGrid, &controls::DataGrid::chosen, this, &CausaleSearch::Choose);
    connect(causaleGrid, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    causaleGrid->setFocus();
}

void CausaleSearch::Choose()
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
