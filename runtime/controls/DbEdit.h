#pragma once

#include "Edit.h"

#include "runtime/store/Table.h"

#include <QPointer>

namespace desk::controls {

// An entry box bound to one field of a Table. Typing puts the table into edit; the box shows the
// field in its display format, and in its edit format while entered; a change of the field or of
// the current row repaints it. What the operator typed is written into the field when the box is
// left (before the screen's exit handlers run) and when the table asks its boxes for their text
// (before a post or a move off the row). Without a field it is a plain box.
class DbEdit : public Edit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    // Binds the box; the maximum length becomes the field's text width. Throws StoreError for an
    // unknown field.
    void bind(store::Table *table, const QString &fieldName);
    store::Table *table() const { return m_table; }
    int fieldIndex() const { return m_field; }

    // Writes the typed text into the field, when the operator changed it.
    void commit();

    // A value of the bound field as the box shows it when not entered (grids paint other rows
    // with it).
    QString displayTextOf(const QVariant &value) const;

protected:
    bool startTyping() override; // puts the table into edit
    void entered() override;
    void exited() override;
    bool acceptsCharacter(QChar c) const override;

    // Stores the operator's text into the field; false when it could not be taken yet (the box
    // keeps it as typed).
    virtual bool writeField(const QString &text);
    store::Field field() const { return m_table->field(m_field); }
    // Shows the field's current value.
    void reload();

private:
    // An exit that failed leaves the field as it was before the box wrote into it.
    void restoreField();

    QPointer<store::Table> m_table;
    int m_field = -1;
    QVariant m_valueBeforeExit;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace desk::controls
