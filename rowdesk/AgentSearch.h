#pragma once

#include <QDialog>

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

class QPushButton;

namespace desk::rowdesk {

class RowDeskData;

// The agent search of rowdesk: the grid follows what is typed in the code or name box (a partial
// match in any case); Enter or a double click on the grid puts the agent into the registration
// header and its name beside the box. The full check runs when the agent box is left.
class AgentSearch : public QDialog
{
    Q_OBJECT
public:
    AgentSearch(RowDeskData &dm, controls::Edit &agentName, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose();
    void clearSearch();

    RowDeskData &m_dm;
    controls::Edit &m_agentName;
    controls::DataGrid *agentGrid;
    controls::Edit *agentCodeBox;
    controls::Edit *agentNameSearchBox;
    QPushButton *okButton;
};

} // namespace desk::rowdesk
