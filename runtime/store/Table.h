#pragma once

#include "Filter.h"
#include "Schema.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace desk::store {

class Database;
class Table;
} // namespace desk::store

class QSqlQuery;

namespace desk::store {

// A handle on one field of a table's record buffer.
class Field
{
public:
    Field(Table *table, int index) : m_table(table), m_index(index) {}

    QString name() const;
    const FieldDef &def() const;
    QVariant value() const;
    bool isNull() const;
    // An empty field reads as "" or 0.
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QTime asTime() const;
    bool asBoolean() const;

    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    // Stores the operator's text through the field's text rule (Table::setTextRule), else by
    // converting it to the field's type; a text that is not a number or a date throws.
    void setText(const QString &text);

    // Formats used by the boxes bound to the field ("#,##0.00", "#,###").
    QString displayFormat() const;
    QString editFormat() const;

private:
    Table *m_table;
    int m_index;
};

// A cursor over one table of an alias, with the row rules of a data module attached as events.
// Rows are fetched in pages as the cursor moves; a big table is never read whole.
class Table : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Row = QVector<QVariant>;

    Table(const QString &alias, const QString &tableFile, QObject *parent = nullptr);
    ~Table() override;

    QString alias() const { return m_alias; }
    QString tableName() const { return m_def.name; }
    const TableDef &def() const { return m_def; }
    Database &database() const;

    // Settings (effective at once when the table is open).
    void setIndexName(const QString &indexName); // "" = primary index
    QString indexName() const { return m_indexName; }
    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }
    // Detail of master: only rows whose detailField equals the master's masterField; new rows take
    // the master's value.
    void setMasterLink(Table *master, const QString &masterField, const QString &detailField);

    void open();
    // Opens without reading a row, for a cursor that only appends (the books during a posting).
    // Its rows are written without reading their identity back: after a post it has no current
    // row, though the buffer still holds what was written.
    void openForAppend();
    void close(); // a pending change is dropped
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }

    // Fields
    int fieldCount() const { return m_def.fields.size(); }
    int fieldIndex(const QString &name) const; // throws StoreError for an unknown field
    Field fieldByName(const QString &name) { return Field(this, fieldIndex(name)); }
    Field field(int index) { return Field(this, index); }
    QVariant value(const QString &name) const { return valueAt(fieldIndex(name)); }
    QVariant valueAt(int index) const;
    void setValue(const QString &name, const QVariant &value)
    {
        setValueAt(fieldIndex(name), value);
    }
    void setValueAt(int index, const QVariant &value);
    // Amounts show in their money format when the table is made; an empty edit format makes a
    // field's boxes show its plain number while edited.
    void setEditFormat(const QString &field, const QString &format);
    using TextRule = std::function<void(Field &, const QString &)>;
    void setTextRule(const QString &field, TextRule rule);

    // Rows
    void append();
    void insert() { append(); }
    void edit(); // on an empty table it appends
    bool post(); // false when beforePost refused; the row then stays in edit
    void cancel();
    void remove();
    void emptyTable();
    void refresh();

    // A pending change is posted when modified, an untouched new row dropped; the cursor stays.
    // False when beforePost refused the row, which then stays in edit.
    bool checkBrowseMode();

    // Navigation (a pending change is posted when modified, dropped when an untouched new row)
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int recNo); // 1-based
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recNo();       // 1-based; 0 when there is no current row
    int recordCount(); // rows seen through filter and master link

    // Key search on the current index (primary when no index name is set); on a match the cursor
    // moves to the row.
    bool findKey(const QVariantList &keyValues);
    // First row in the current order whose field starts with text, ignoring case; cursor stays
    // when nothing matches.
    bool locate(const QString &field, const QString &text, bool partial = true);

    // Reads rows of the current order without moving the cursor (grids paint with it).
    QVector<Row> peekRows(int fromRecNo, int count);
    // Every stored row of the current order and filter in one statement, open or not, the cursor
    // left where it is and the controls told nothing: for going through a work table while
    // posting it.
    QVector<Row> rows();
    // The same for the fields given only: each row holds their values in that order.
    QVector<Row> rows(const QStringList &fields);
    // A field of a row that peekRows() or rows() read.
    QVariant valueIn(const Row &row, const QString &field) const
    {
        return row.value(fieldIndex(field));
    }

    // Row rules. beforePost may return false (or throw SilentAbort) to refuse silently.
    std::function<void(Table &)> onNewRecord;
    std::function<bool(Table &)> beforePost;
    std::function<void(Table &)> afterPost;
    std::function<void(Table &)> beforeScroll;
    std::function<void(Table &)> afterScroll;

    // While a batch is alive the table's notices are held and sent once when the outermost batch
    // ends, so bound grids and boxes repaint once for a whole list of rows.
    class Batch
    {
    public:
        explicit Batch(Table &table);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Table &m_table;
    };

    // Controls that write a field check this before typing starts.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

signals:
    // Emitted before a post and before the cursor leaves an edited row: bound boxes write the
    // text being typed into their fields.
    void updateRecord();
    void fieldChanged(int index); // one value of the buffer changed
    void recordChanged();         // the cursor moved, or the buffer was reloaded or cancelled
    void stateChanged();          // browse/edit/insert/inactive
    void contentChanged();        // rows were added, changed or removed

private:
    friend class Field;
    struct Position;

    QString orderSql() const;
    QStringList orderFields() const;
    QString whereSql(QVariantList &binds) const;
    QString selectColumns() const;
    QSqlQuery &prepared(const QString &sql) const;
    bool moveToFirstMatch(const QString &where, const QVariantList &binds);
    void bindAll(QSqlQuery &q, const QVariantList &binds) const;
    void requireOpen() const;
    void loadRow(const QSqlQuery &q, qint64 *recId, Row *row) const;
    enum Notice { StateNotice = 1, RecordNotice = 2, ContentNotice = 4 };
    void notify(int notices);
    void releaseNotices();
    bool fetchFirst(bool fromEnd);
    bool fetchNeighbour(bool forward);
    bool loadPage(int offset, int count);
    QString pageSql(QVariantList &binds, int offset, int count) const;
    struct ReadRow
    {
        qint64 id = -1;
        Row row;
    };
    // The first (or last) row read becomes current; false when there was none.
    bool takeFirst(const QVector<ReadRow> &found, bool fromEnd);
    // The rows sql reads with binds, in order: straight from the engine on SQLite (the work
    // tables are read at every posting), through a kept query on PostgreSQL.
    QVector<ReadRow> readRows(const QString &sql, const QVariantList &binds) const;
    void moveToEnd(bool last);
    void step(bool forward);
    void setCurrent(qint64 recId, const Row &row, int recNo);
    void setNoRow();
    void invalidateCaches();
    void writeInsert();
    void writeUpdate();
    // The record buffer in its stored form, in the fields' order.
    QVariantList storedRow() const;
    void runOnEngine(const QString &sql, const QVariantList &values, const char *verb);
    QVariant nextAutoInc(int index) const;
    void emitMoved();
    void doBeforeScroll();
    void doAfterScroll();
    Filter effectiveFilter() const;

    QString m_alias;
    TableDef m_def;
    QString m_indexName;
    Filter m_filter;
    QPointer<Table> m_master;
    QString m_masterField;
    QString m_detailField;
    QMetaObject::Connection m_masterConnection;

    State m_state = State::Inactive;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_eof = true;
    bool m_bof = true;
    bool m_inNewRecord = false;
    bool m_appendOnly = false;
    int m_batchDepth = 0;
    int m_heldNotices = 0;

    qint64 m_recId = -1; // current row; -1 none
    Row m_row;           // record buffer
    Row m_saved;         // buffer before edit
    qint64 m_savedRecId = -1;
    int m_recNo = 0;  // 0 unknown / none
    int m_count = -1; // cached record count, -1 unknown
    quint64 m_countGeneration = 0;
    // Statements are prepared once per text: searches and postings repeat the same few.
    mutable std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    mutable quint64 m_preparedOn = 0; // the database's connection they were prepared on
    QString m_selectColumns;          // built once: every read names all the fields
    QString m_rowsSql;                // rows() without a filter, built once
    QString m_firstSql;               // the first row without a filter, built once
    QString m_emptySql;               // emptyTable()'s, built once
    struct Selection
    {
        QString sql;
        QList<int> fields;
    };
    QHash<QStringList, Selection> m_selections; // rows(fields) without a filter, built once
    mutable QHash<QString, int> m_fieldIndexes; // names as callers spell them
    QString m_insertSql;                        // SQLite: every field, made once
    std::unique_ptr<QSqlQuery> m_insert;        // PostgreSQL
    bool m_insertReturnsId = false;
    quint64 m_insertOn = 0;
    std::deque<std::pair<qint64, Row>> m_ahead; // prefetched rows after the current one

    QHash<int, QString> m_displayFormats;
    QHash<int, QString> m_editFormats;
    QHash<int, TextRule> m_textRules;
};

} // namespace desk::store
