/*
 * Lets the operator pick an agency table, browse its rows, and add, change or delete them.
 * showTable opens the chosen table read-only and sets m_rows and m_shown together; the other
 * actions rely on the two being in step. Writes go through TableChanges, on its own handle, so
 * after each one m_rows is refreshed first and the grid's model reloaded from it. The keyboard
 * moves from the list of tables to the code search to the grid, and ESC leads back to the list.
 */
#include "TableDeskWindow.h"

#include "RecordForm.h"
#include "TableChanges.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/Programs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QVBoxLayout>

namespace desk::tabledesk {

using controls::KeyFilter;

namespace {

// Qt gives the main Enter key and the one on the numeric keypad different codes.
bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A field of width 0 gets no column, but chosenRow still reads it from the table.
QList<controls::GridColumn> listedColumns(const CatalogueTable &table)
{
    QList<controls::GridColumn> columns;
    for (const CatalogueField &f : table.fields)
        if (f.listWidth > 0)
            columns << controls::GridColumn{f.name, f.label, f.listWidth};
    return columns;
}

} // namespace

TableDeskWindow::TableDeskWindow(QWidget *parent) : frame::MainFrame(suite::TableDesk, parent)
{
    buildWindow();
    showTable(0);
    // This calls showTable again through currentRowChanged; it returns at once because table 0 is
    // already shown.
    m_tableList->setCurrentRow(0);
    m_tableList->setFocus();
}

// Defined here, where store::Table is a complete type, as deleting the rows held by m_rows
// requires.
TableDeskWindow::~TableDeskWindow() = default;

// The reference points into the catalogue's own list, so the forms and the TableChanges built on
// it can keep it while they run.
const CatalogueTable &TableDeskWindow::shownTable() const
{
    return Catalogue::tables().at(m_shown);
}

void TableDeskWindow::buildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(controls::screenTitle(QStringLiteral("ARCHIVI DI CASSA"), central));

    auto *lists = new QHBoxLayout;
    m_tableList = new QListWidget(central);
    m_tableList->setObjectName(QStringLiteral("tableList"));
    // Added in catalogue order, because the row number in this list is used as the index into
    // Catalogue::tables().
    for (const CatalogueTable &table : Catalogue::tables())
        m_tableList->addItem(table.title);
    m_tableList->setFixedWidth(230);
    lists->addWidget(m_tableList);

    auto *rowsSide = new QVBoxLayout;
    auto *search = new QHBoxLayout;
    m_codeSearchCaption = controls::fieldCaption(QString(), central);
    m_codeSearchBox = new controls::Edit(central);
    m_codeSearchBox->setObjectName(QStringLiteral("codeSearchBox"));
    m_codeSearchBox->setUpperCase(true);
    m_codeSearchBox->setFixedWidth(200);
    m_codeSearchCaption->setBuddy(m_codeSearchBox);
    m_rowCount = new QLabel(central);
    m_rowCount->setObjectName(QStringLiteral("rowCount"));
    search->addWidget(m_codeSearchCaption);
    search->addWidget(m_codeSearchBox);
    search->addStretch();
    search->addWidget(m_rowCount);
    rowsSide->addLayout(search);
    m_rowGrid = new controls::DataGrid(central);
    m_rowGrid->setObjectName(QStringLiteral("rowGrid"));
    m_rowGrid->setMinimumSize(700, 420);
    rowsSide->addWidget(m_rowGrid, 1);
    lists->addLayout(rowsSide, 1);
    layout->addLayout(lists, 1);

    auto *bottom = new QHBoxLayout;
    auto *legend = new QLabel(QStringLiteral("Invio = Avanti - F2 = Nuovo - F3 = Modifica - "
                                             "F8 = Elimina - ESC = Indietro"),
                              central);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    bottom->addWidget(legend);
    bottom->addStretch();
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);
    setTabOrder(m_tableList, m_codeSearchBox);
    setTabOrder(m_codeSearchBox, m_rowGrid);

    connect(m_tableList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when no row is current, and that is not an index of the catalogue.
        if (row >= 0)
            showTable(row);
    });
    KeyFilter::install(m_tableList, [this](QKeyEvent &key) {
        // ESC closes the window only from this list; from the search box and the grid it comes
        // back here first.
        if (key.key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (!isEnter(key))
            return false;
        // The agency record has no code to search.
        if (m_codeSearchBox->isEnabled())
            m_codeSearchBox->setFocus();
        else
            m_rowGrid->setFocus();
        return true;
    });
    KeyFilter::install(m_codeSearchBox, [this](QKeyEvent &key) {
        if (key.key() == Qt::Key_Escape) {
            goBack();
            return true;
        }
        if (!isEnter(key))
            return false;
        m_rowGrid->setFocus();
        return true;
    });
    // The rows follow what is typed, as the other programs' code searches do.
    connect(m_codeSearchBox, &QLineEdit::textEdited, this, [this] { searchCode(); });
    connect(m_rowGrid, &controls::DataGrid::chosen, this, [this] { changeRow(); });
    connect(m_rowGrid, &controls::DataGrid::escapePressed, this, [this] { goBack(); });

    // A QShortcut works by default wherever the focus is in its window, so F2, F3 and F8 act from
    // the list and the search box too.
    const auto key = [this](int k, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_F2, [this] { addRow(); });
    key(Qt::Key_F3, [this] { changeRow(); });
    key(Qt::Key_F8, [this] { deleteRow(); });
}

void TableDeskWindow::showTable(int index)
{
    // Choosing the table already shown keeps its rows, position and search text.
    if (index == m_shown)
        return;
    const CatalogueTable &table = Catalogue::tables().at(index);
    auto rows = std::make_unique<store::Table>(QString::fromLatin1(store::FondoDat), table.name);
    // This handle only feeds the grid and the search; changes are written by TableChanges.
    rows->setReadOnly(true);
    rows->open();
    // The grid must receive the new table before m_rows is replaced: the assignment frees the old
    // one, which the grid would otherwise still be using.
    m_rowGrid->setTable(rows.get(), listedColumns(table));
    m_rows = std::move(rows);
    m_shown = index;
    // clear() does not emit textEdited, so it starts no search in the new table.
    m_codeSearchBox->clear();
    m_codeSearchBox->setEnabled(!table.singleRecord);
    // The caption names the first code field, the only one searched. A table that is not a single
    // record must therefore have at least one code field.
    m_codeSearchCaption->setText(
        table.singleRecord
            ? QString()
            : QStringLiteral("Cerca %1").arg(table.field(table.code.first())->label));
    m_rowCount->setText(QStringLiteral("%1 righe").arg(m_rows->recordCount()));
    if (table.singleRecord)
        showNotice(m_rows->isEmpty() ? QStringLiteral("Intestazione non ancora inserita: F2 per "
                                                      "inserirla.")
                                     : QString());
    else
        showNotice(QString());
}

void TableDeskWindow::searchCode()
{
    // Looks only at the first field of the code: where a code is made of two, the second is not
    // searched. Once the box is emptied the grid stays on the row it had reached.
    const QString typed = m_codeSearchBox->text().trimmed();
    if (!typed.isEmpty())
        m_rows->locate(shownTable().code.first(), typed);
}

std::optional<Record> TableDeskWindow::chosenRow()
{
    // Covers both an empty table and one with no current row; records are numbered from 1.
    if (m_rows->isEmpty() || m_rows->recNo() < 1) {
        frame::showWarning(
            QStringLiteral("Nessuna riga da scegliere in %1.").arg(shownTable().title));
        return std::nullopt;
    }
    Record row;
    // Copies all the catalogue's fields, not just the listed ones, because modify compares the
    // whole row with the stored one and would refuse if a field were missing.
    for (const CatalogueField &f : shownTable().fields)
        row.insert(f.name, m_rows->value(f.name));
    return row;
}

void TableDeskWindow::addRow()
{
    const CatalogueTable &table = shownTable();
    // F2 on an agency record that exists changes it, and changeRow sends an empty one back here.
    // The two tests are opposite, so the methods cannot keep calling each other.
    if (table.singleRecord && !m_rows->isEmpty()) {
        changeRow();
        return;
    }
    Record added;
    // The form calls this function with the values entered and gets back the refusal, if there is
    // one. added keeps those of the latest attempt, which showChanged needs to find the new row.
    RecordForm form(
        table, table.newRecord(), QStringLiteral("Nuovo - %1").arg(table.title),
        [&table, &added](const Record &values) {
            added = values;
            return TableChanges(table).add(values);
        },
        this);
    if (form.exec() == QDialog::Accepted)
        showChanged(added);
}

void TableDeskWindow::changeRow()
{
    const CatalogueTable &table = shownTable();
    if (table.singleRecord && m_rows->isEmpty()) {
        addRow();
        return;
    }
    const std::optional<Record> before = chosenRow();
    if (!before)
        return;
    Record changed;
    // before stays as it was when the form opened, however long the operator takes, so modify can
    // tell whether another workstation has changed the row since.
    RecordForm form(
        table, *before, QStringLiteral("Modifica - %1").arg(table.title),
        [&table, &before, &changed](const Record &values) {
            changed = values;
            return TableChanges(table).modify(*before, values);
        },
        this);
    if (form.exec() == QDialog::Accepted)
        showChanged(changed);
}

void TableDeskWindow::deleteRow()
{
    const CatalogueTable &table = shownTable();
    const std::optional<Record> row = chosenRow();
    if (!row)
        return;
    // No question is asked for the agency record: remove refuses it in any case and its message is
    // shown below.
    if (!table.singleRecord &&
        !frame::askConfirmation(
            QStringLiteral("Eliminare %1 da %2?").arg(table.codeText(*row), table.title)))
        return;
    if (const std::optional<Refusal> refused = TableChanges(table).remove(*row)) {
        frame::showWarning(refused->message);
        return;
    }
    // The table is read again before the model reloads from it; the row is a copy, so its code can
    // still be named in the notice after the deletion.
    m_rows->refresh();
    m_rowGrid->tableModel()->reload();
    m_rowCount->setText(QStringLiteral("%1 righe").arg(m_rows->recordCount()));
    showNotice(QStringLiteral("%1 eliminato da %2.").arg(table.codeText(*row), table.title));
}

// Brings the grid up to date after a write and moves to the row just written, since a new row or a
// changed code may stand anywhere in the order.
void TableDeskWindow::showChanged(const Record &row)
{
    const CatalogueTable &table = shownTable();
    m_rows->refresh();
    m_rowGrid->tableModel()->reload();
    m_rowCount->setText(QStringLiteral("%1 righe").arg(m_rows->recordCount()));
    if (table.singleRecord) {
        m_rows->first();
    } else if (m_rows->def().primaryKey == table.code) {
        // With the code as primary key, the whole code finds the exact row. Otherwise the search
        // uses the text of the first code field alone.
        QVariantList key;
        for (const QString &field : table.code)
            key << row.value(field);
        m_rows->findKey(key);
    } else {
        m_rows->locate(
            table.code.first(),
            Catalogue::textOf(*table.field(table.code.first()), row.value(table.code.first())),
            false);
    }
    showNotice(table.singleRecord
                   ? QStringLiteral("Intestazione dell'agenzia registrata.")
                   : QStringLiteral("%1 registrato in %2.").arg(table.codeText(row), table.title));
    m_rowGrid->setFocus();
}

void TableDeskWindow::goBack()
{
    // Only the text is cleared: the grid stays on its row, because clearing from code does not run
    // searchCode.
    m_codeSearchBox->clear();
    m_tableList->setFocus();
}

} // namespace desk::tabledesk
