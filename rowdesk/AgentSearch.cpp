#include "AgentSearch.h"

#include "RowDeskData.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using desk::controls::FocusEvents;

namespace desk::rowdesk {

AgentSearch::AgentSearch(RowDeskData &dm, controls::Edit &agentName, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_agentName(agentName)
{
    setWindowTitle(
        QStringLiteral("Ricerca Agente                                                            "
                       "                (INVIO Conferma - ESC Abbandona) "));
    resize(640, 420);
    m_dm.agents().open();
    agentGrid = new controls::DataGrid(this);
    agentGrid->setTable(&m_dm.agents(), {{QStringLiteral("Codice"), QStringLiteral("Codice"), 70},
                                         {QStringLiteral("Nominativo"),
                                          QStringLiteral("Nominativo Produttore"), 320},
                                         {QStringLiteral("Citta"), QStringLiteral("Città"), 180}});
    auto *search = new QFrame(this);
    search->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(search);
    grid->addWidget(
        new QLabel(QStringLiteral("Inserire il valore da ricercare in uno dei campi"), search), 0,
        0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cod. Prod."), search), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Nominativo"), search), 1, 1);
    agentCodeBox = new controls::Edit(search);
    agentCodeBox->setMaxLength(4);
    agentCodeBox->setFixedWidth(70);
    agentNameSearchBox = new controls::Edit(search);
    agentNameSearchBox->setUpperCase(true);
    okButton = new QPushButton(QStringLiteral("&Ok"), search);
    grid->addWidget(agentCodeBox, 2, 0);
    grid->addWidget(agentNameSearchBox, 2, 1);
    grid->addWidget(okButton, 2, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(agentGrid, 1);
    layout->addWidget(search);
    setTabOrder(agentCodeBox, agentNameSearchBox);
    setTabOrder(agentNameSearchBox, okButton);
    setTabOrder(okButton, agentGrid);

    connect(agentGrid, &controls::DataGrid::chosen, this, &AgentSearch::choose);
    connect(agentGrid, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &AgentSearch::clearSearch);
    connect(this, &QDialog::finished, this, [this] { m_dm.agents().close(); });
    for (controls::Edit *box : {agentCodeBox, agentNameSearchBox}) {
        FocusEvents::enterMovesOn(box);
        controls::KeyFilter::install(box, [this](QKeyEvent &key) {
            if (key.key() != Qt::Key_Escape)
                return false;
            reject();
            return true;
        });
        // The grid follows what is typed, once the box holds it.
        controls::KeyFilter::installRelease(box, [this, box](QKeyEvent &) {
            if (!box->text().isEmpty())
                m_dm.agents().locate(box == agentCodeBox ? QStringLiteral("Codice")
                                                         : QStringLiteral("Nominativo"),
                                     box->text());
        });
        FocusEvents::onExit(box, [this, box] {
            if (!box->text().isEmpty())
                FocusEvents::afterFocusChange(this, [this] { clearSearch(); });
        });
    }
}

void AgentSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    agentCodeBox->setFocus(Qt::OtherFocusReason);
}

void AgentSearch::clearSearch()
{
    agentCodeBox->clear();
    agentNameSearchBox->clear();
    agentGrid->setFocus(Qt::OtherFocusReason);
}

void AgentSearch::choose()
{
    store::Table &agents = m_dm.agents();
    if (!agents.isEmpty()) {
        const std::optional<QString> name =
            m_dm.setAgent(agents.fieldByName(QStringLiteral("Codice")).asString());
        m_agentName.setText(name.value_or(QString()));
    }
    accept();
}

} // namespace desk::rowdesk
