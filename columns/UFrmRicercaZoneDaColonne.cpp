/*
 * Lets the operator find an agent by browsing the grid or by typing part of a code or name, and
 * hands the result back through the header work row and the caller's name box. The key filter on
 * the two search boxes moves the cursor of the agent table as text is typed, and the grid is bound
 * to that same table, so Choose simply takes its current row. Leaving a filled box empties both
 * and puts the focus on the grid.
 */
#include "UFrmRicercaZoneDaColonne.h"

#include "UDmColonne.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using desk::controls::FocusEvents;

namespace desk::columns {

TFrmRicercaZoneDaColonne::TFrmRicercaZoneDaColonne(TDmColonne &dm, controls::Edit &agentName, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_agentName(agentName)
{
    setWindowTitle(QStringLiteral("Ricerca Agente                                                            "
                                  "                (INVIO Conferma - ESC Abbandona) "));
    resize(640, 420);
    DBGrid1 = new controls::DataGrid(this);
    // The agent table is not opened here: the caller opens it before building the dialog and keeps
    // it open until exec returns.
    DBGrid1->setTable(&m_dm.TbProduttori, {{QStringLiteral("Codice"), QStringLiteral("Codice"), 70},
                                           {QStringLiteral("Nominativo"), QStringLiteral("Nominativo Produttore"), 320},
                                           {QStringLiteral("Citta"), QStringLiteral("Città"), 180}});
    auto *search = new QFrame(this);
    search->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(search);
    grid->addWidget(new QLabel(QStringLiteral("Inserire il valore da ricercare in uno dei campi"), search), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cod. Prod."), search), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Nominativo"), search), 1, 1);
    ed1 = new controls::Edit(search);
    ed1->setMaxLength(4);
    ed1->setFixedWidth(70);
    ed2 = new controls::Edit(search);
    ed2->setUpperCase(true);
    SpeedButton1 = new QPushButton(QStringLiteral("&Ok"), search);
    grid->addWidget(ed1, 2, 0);
    grid->addWidget(ed2, 2, 1);
    grid->addWidget(SpeedButton1, 2, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(search);
    setTabOrder(ed1, ed2);
    setTabOrder(ed2, SpeedButton1);
    setTabOrder(SpeedButton1, DBGrid1);

    connect(DBGrid1, &controls::DataGrid::chosen, this, &TFrmRicercaZoneDaColonne::Choose);
    connect(DBGrid1, &controls::DataGrid::escapePressed, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmRicercaZoneDaColonne::ClearSearch);
    for (controls::Edit *box : {ed1, ed2}) {
        FocusEvents::enterMovesOn(box);
        box->installEventFilter(this);
        // ClearSearch moves the focus itself, so it waits until the running focus change is over.
        // An empty box does nothing, which lets the operator pass from the code to the name.
        FocusEvents::onExit(box, [this, box] {
            if (!box->text().isEmpty())
                FocusEvents::afterFocusChange(this, [this] { ClearSearch(); });
        });
    }
}

void TFrmRicercaZoneDaColonne::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ed1->setFocus(Qt::OtherFocusReason);
}

bool TFrmRicercaZoneDaColonne::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Searching on release rather than on press means the box already contains the new character:
    // typing 12 in ed1 looks for 1, then for 12, in Codice.
    if (event->type() == QEvent::KeyRelease) {
        // The cast holds because this filter is installed on ed1 and ed2 only; installing it on
        // another kind of widget would break it.
        auto *box = static_cast<controls::Edit *>(watched);
        if (!box->text().isEmpty())
            m_dm.TbProduttori.locate(box == ed1 ? QStringLiteral("Codice") : QStringLiteral("Nominativo"),
                                     box->text());
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmRicercaZoneDaColonne::ClearSearch()
{
    ed1->clear();
    ed2->clear();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TFrmRicercaZoneDaColonne::Choose()
{
    store::Table &agents = m_dm.TbProduttori;
    // Without an agent to take, the dialog still closes as accepted and leaves header and name
    // alone.
    if (!agents.isEmpty()) {
        m_dm.TbMovimentiTmp.setValue(QStringLiteral("Agente"), agents.fieldByName(QStringLiteral("Codice")).asString());
        m_agentName.setText(agents.fieldByName(QStringLiteral("Nominativo")).asString());
    }
    accept();
}

} // namespace desk::columns
