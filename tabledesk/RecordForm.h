#pragma once

#include "TableChanges.h"

#include <QDialog>

#include <functional>

namespace desk::controls {
class Edit;
} // namespace desk::controls

namespace desk::tabledesk {

// The form of one row of any agency table, laid out from the catalogue: a caption and a box per
// field (the shown-only ones grey, skipped by Tab). Enter moves to the next box and, on the last
// one, confirms, as F9 does; ESC abandons. Confirming reads every box through the catalogue and
// hands the row to the change; a refusal is shown and the focus goes to the box to correct.
class RecordForm : public QDialog
{
    Q_OBJECT
public:
    using Change = std::function<std::optional<Refusal>(const Record &)>;

    RecordForm(const CatalogueTable &table, const Record &values, const QString &title,
               Change change, QWidget *parent = nullptr);

    // The box of a field, named after it.
    controls::Edit *box(const QString &field) const;

private:
    void confirm();

    const CatalogueTable &m_table;
    Record m_values;
    Change m_change;
    QList<controls::Edit *> m_boxes; // in the catalogue's order
};

} // namespace desk::tabledesk
