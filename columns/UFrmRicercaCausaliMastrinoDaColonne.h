#pragma once

#include <QDialog>

namespace desk::controls {
class DataGrid;
class Edit;
} // namespace desk::controls

namespace desk::columns {

class TDmColonne;

// The ledger-reason search of rowdesk: Enter or a double click puts the chosen reason into the
// registration header and its description beside the box; ESC leaves both as they were.
class TFrmRicercaCausaliMastrinoDaColonne : public QDialog
{
    Q_OBJECT
public:
    TFrmRicercaCausaliMastrinoDaColonne(TDmColonne &dm, controls::Edit &reasonDescription, QWidget *parent);

private:
    void Choose();

    TDmColonne &m_dm;
    controls::Edit &m_reasonDescription;
    controls::DataGrid *DBGrid1;
};

} // namespace desk::columns
