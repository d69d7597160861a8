#include "DbEdit.h"

#include "FieldText.h"
#include "FocusEvents.h"

#include "runtime/store/Formats.h"

namespace desk::controls {

DbEdit::DbEdit(QWidget *parent) : Edit(parent)
{
    FocusEvents::onExitFailed(this, [this] { restoreField(); });
}

void DbEdit::bind(store::Table *table, const QString &fieldName)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_field = table ? table->fieldIndex(fieldName) : -1;
    if (!table)
        return;
    const store::FieldDef &def = table->def().fields[m_field];
    if (def.type == store::FieldType::Text && def.size > 0)
        setMaxLength(def.size);
    // Numbers stand to the right, as amounts are read.
    if (def.type == store::FieldType::Float || def.type == store::FieldType::Integer ||
        def.type == store::FieldType::AutoInc)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every amount box takes what the books hold: Lire whole, Euro with decimals.
    if (def.type == store::FieldType::Float) {
        const bool lire = store::isLireField(def.name);
        setAmountEntry(lire ? store::LargestLireAmount : store::LargestAmount, !lire);
    }
    m_connections << connect(table, &store::Table::fieldChanged, this, [this](int index) {
        if (index == m_field)
            reload();
    });
    m_connections << connect(table, &store::Table::recordChanged, this, &DbEdit::reload);
    m_connections << connect(table, &store::Table::updateRecord, this, &DbEdit::commit);
    reload();
}

QString DbEdit::displayTextOf(const QVariant &value) const
{
    return m_table ? fieldText(field(), value) : QString();
}

void DbEdit::reload()
{
    if (!m_table)
        return;
    const QString shown =
        m_table->isOpen() ? fieldText(field(), m_table->valueAt(m_field), isEntered()) : QString();
    if (shown == text()) {
        setModified(false);
        return;
    }
    // A box entered with its text selected stays selected when the value under it changes, so
    // the operator still types over it.
    const bool allSelected = isEntered() && hasSelectedText() && selectedText() == text();
    setText(shown);
    if (allSelected)
        selectAll();
}

void DbEdit::commit()
{
    if (!m_table || !isModified() || !m_table->isOpen())
        return;
    const QString typed = text();
    if (!m_table->isEditing())
        m_table->edit();
    if (writeField(typed))
        setModified(false);
}

bool DbEdit::writeField(const QString &text)
{
    field().setText(text);
    return true;
}

bool DbEdit::startTyping()
{
    if (!m_table)
        return true;
    if (!m_table->isOpen() || m_table->isReadOnly())
        return false;
    m_table->edit();
    return true;
}

bool DbEdit::acceptsCharacter(QChar c) const
{
    if (!Edit::acceptsCharacter(c))
        return false;
    if (!m_table)
        return true;
    // A number field refuses what cannot be part of a number; an amount's own rule said it.
    switch (m_table->def().fields[m_field].type) {
    case store::FieldType::Integer:
    case store::FieldType::AutoInc:
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    default:
        return true;
    }
}

void DbEdit::entered()
{
    Edit::entered();
    reload(); // edit format; keeps the whole text selected
}

void DbEdit::exited()
{
    // A refused text throws here, or a screen's check after this: either way the operator gets
    // the box back (FocusEvents::onExitFailed).
    m_valueBeforeExit = m_table && m_table->isOpen() ? m_table->valueAt(m_field) : QVariant();
    commit();
    Edit::exited();
    if (!isModified())
        reload();
}

void DbEdit::restoreField()
{
    if (m_table && m_table->isEditing() && m_table->valueAt(m_field) != m_valueBeforeExit)
        field().setValue(m_valueBeforeExit);
    // What is shown is what the field holds: a text left in the box would reach the field with
    // the next post, unchecked.
    setModified(false);
    reload();
}

} // namespace desk::controls
