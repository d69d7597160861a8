#include "CausaleSearch.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/store/Table.h"

#include <QVBoxLayout>

namespace desk::ledger {

CausaleSearch::CausaleSearch(store::Table &reasons, std::function<void(const QString &code)> choose,
                             controls::Edit &reasonDescription, QWidget *parent)
    : QDialog(parent), m_reasons(reasons), m_choose(std::move(choose)),
      m_reasonDescription(reasonDescription)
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
    connect(causaleGrid, &controls::DataGrid::chosen, this, &CausaleSearch::choose);
    connect(causaleGrid, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    causaleGrid->setFocus();
}

void CausaleSearch::choose()
{
    if (!m_reasons.isEmpty()) {
        m_choose(m_reasons.value(QStringLiteral("Causale")).toString());
        m_reasonDescription.setText(
            m_reasons.fieldByName(QStringLiteral("Descrizione")).asString());
    }
    accept();
}

} // namespace desk::ledger
