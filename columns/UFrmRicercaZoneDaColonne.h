#pragma once

#include <QDialog>

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

class QPushButton;

namespace desk::columns {

class TDmColonne;

// The agent search of rowdesk: the grid follows what is typed in the code or name box (a partial
// match in any case); Enter or a double click on the grid puts the agent into the registration
// header and its name beside the box. The full check runs when the agent box is left.
class TFrmRicercaZoneDaColonne : public QDialog
{
    Q_OBJECT
public:
    TFrmRicercaZoneDaColonne(TDmColonne &dm, controls::Edit &agentName, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Choose();
    void ClearSearch();

    TDmColonne &m_dm;
    controls::Edit &m_agentName;
    controls::DataGrid *DBGrid1;
    controls::Edit *ed1;
    controls::Edit *ed2;
    QPushButton *SpeedButton1;
};

} // namespace desk::columns
