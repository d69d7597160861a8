#include "RecordForm.h"

#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace desk::tabledesk {

using controls::Edit;
using controls::FocusEvents;

RecordForm::RecordForm(const CatalogueTable &table, const Record &values, const QString &title,
                       Change change, QWidget *parent)
    : QDialog(parent), m_table(table), m_values(values), m_change(std::move(change))
{
    setWindowTitle(title + QStringLiteral("   (INVIO Avanti - F9 Conferma - ESC Abbandona)"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    Edit *last = nullptr;
    for (const CatalogueField &f : table.fields) {
        auto *box = new Edit(this);
        box->setObjectName(f.name);
        box->setText(Catalogue::textOf(f, values.value(f.name)));
        if (f.width > 0)
            box->setMaxLength(f.exact > 0 ? f.exact : f.width);
        box->setUpperCase(f.upperCase || f.kind == FieldKind::YesNo);
        box->setIntegerEntry(f.kind == FieldKind::Integer);
        const int characters = f.width > 0 ? f.width : 12;
        box->setMinimumWidth(
            std::min(420, 24 + characters * box->fontMetrics().averageCharWidth()));
        if (f.readOnly) {
            box->setReadOnly(true);
            box->setTabStop(false);
            box->setEnabled(false);
        } else {
            last = box;
        }
        QLabel *caption = controls::fieldCaption(f.label, this);
        caption->setBuddy(box);
        const int row = int(m_boxes.size());
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1, Qt::AlignLeft);
        m_boxes << box;
    }
    auto *legend = new QLabel(QStringLiteral("Invio = Campo seguente (sull'ultimo conferma) - "
                                             "F9 = Conferma - ESC = Abbandona"),
                              this);
    legend->setObjectName(QStringLiteral("formLegend"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    layout->addWidget(legend);

    for (Edit *box : m_boxes) {
        if (box->isReadOnly())
            continue;
        if (box != last) {
            FocusEvents::enterMovesOn(box);
            continue;
        }
        controls::KeyFilter::install(box, [this](QKeyEvent &key) {
            if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
                return false;
            confirm();
            return true;
        });
    }
    auto *confirmKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(confirmKey, &QShortcut::activated, this, &RecordForm::confirm);
}

Edit *RecordForm::box(const QString &field) const
{
    for (Edit *box : m_boxes)
        if (box->objectName().compare(field, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

void RecordForm::confirm()
{
    Record record = m_values;
    for (int i = 0; i < m_table.fields.size(); ++i) {
        const CatalogueField &f = m_table.fields[i];
        if (f.readOnly)
            continue;
        QString problem;
        const QVariant value = Catalogue::valueOf(f, m_boxes[i]->text(), &problem);
        if (!problem.isEmpty()) {
            frame::showWarning(problem.left(1).toUpper() + problem.mid(1) + QLatin1Char('.'));
            m_boxes[i]->setFocus();
            return;
        }
        record.insert(f.name, value);
    }
    if (const std::optional<Refusal> refused = m_change(record)) {
        frame::showWarning(refused->message);
        if (Edit *wrong = box(refused->field))
            wrong->setFocus();
        return;
    }
    accept();
}

} // namespace desk::tabledesk
