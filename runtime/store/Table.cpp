#include "Table.h"

#include "Database.h"
#include "Formats.h"
#include "StoreError.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace desk::store {

namespace {

constexpr int PageSize = 64;

QString opSql(Condition::Op op)
{
    switch (op) {
    case Condition::Op::Eq:
        return QStringLiteral("=");
    case Condition::Op::Ne:
        return QStringLiteral("<>");
    case Condition::Op::Lt:
        return QStringLiteral("<");
    case Condition::Op::Le:
        return QStringLiteral("<=");
    case Condition::Op::Gt:
        return QStringLiteral(">");
    case Condition::Op::Ge:
        return QStringLiteral(">=");
    }
    return QStringLiteral("=");
}

// The smallest text above every text that starts with prefix; empty when there is none.
QString prefixSuccessor(QString prefix)
{
    while (!prefix.isEmpty()) {
        const char16_t last = prefix.back().unicode();
        prefix.chop(1);
        if (last < 0xFFFF) {
            prefix.append(QChar(char16_t(last + 1)));
            return prefix;
        }
    }
    return prefix;
}

// Resets a cached statement when a read is done, so SQLite's read snapshot is released.
struct Finisher
{
    QSqlQuery &q;
    ~Finisher() { q.finish(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

QString Field::name() const
{
    return m_table->m_def.fields[m_index].name;
}
const FieldDef &Field::def() const
{
    return m_table->m_def.fields[m_index];
}
QVariant Field::value() const
{
    return m_table->valueAt(m_index);
}
bool Field::isNull() const
{
    return value().isNull();
}
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (def().type) {
    case FieldType::Date:
        return formatShortDate(v.toDate());
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Float:
        return numberToText(v.toDouble());
    case FieldType::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}
int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (def().type == FieldType::Text) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("'%1' non è un valore intero valido").arg(v.toString()),
                             StoreError::Kind::Conversion);
        return n;
    }
    return v.toInt();
}
double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (def().type == FieldType::Text) {
        bool ok = false;
        const double d = parseNumber(v.toString(), &ok);
        if (!ok)
            throw StoreError(
                QStringLiteral("'%1' non è un valore numerico valido").arg(v.toString()),
                StoreError::Kind::Conversion);
        return d;
    }
    return v.toDouble();
}
QDate Field::asDate() const
{
    return value().toDate();
}
QTime Field::asTime() const
{
    return value().toTime();
}
bool Field::asBoolean() const
{
    return value().toBool();
}
void Field::setValue(const QVariant &value)
{
    m_table->setValueAt(m_index, value);
}

void Field::setText(const QString &text)
{
    if (auto rule = m_table->m_textRules.value(m_index)) {
        rule(*this, text);
        return;
    }
    const QString t = text.trimmed();
    switch (def().type) {
    case FieldType::Text:
        setValue(text);
        return;
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (t.isEmpty())
            return clear();
        bool ok = false;
        const int n = QLocale().toInt(t, &ok);
        if (!ok)
            throw StoreError(QStringLiteral("'%1' non è un valore intero valido").arg(t),
                             StoreError::Kind::Conversion);
        return setValue(n);
    }
    case FieldType::Float: {
        if (t.isEmpty())
            return clear();
        bool ok = false;
        const double d = parseNumber(t, &ok);
        if (!ok)
            throw StoreError(QStringLiteral("'%1' non è un valore numerico valido").arg(t),
                             StoreError::Kind::Conversion);
        return setValue(d);
    }
    case FieldType::Date: {
        if (t.isEmpty())
            return clear();
        const QDate d = parseShortDate(t);
        if (!d.isValid())
            throw StoreError(QStringLiteral("'%1' non è una data valida").arg(t),
                             StoreError::Kind::Conversion);
        return setValue(d);
    }
    case FieldType::Time: {
        if (t.isEmpty())
            return clear();
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!tm.isValid())
            throw StoreError(QStringLiteral("'%1' non è un orario valido").arg(t),
                             StoreError::Kind::Conversion);
        return setValue(tm);
    }
    case FieldType::Logical:
        return setValue(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        t.compare(QLatin1String("si"), Qt::CaseInsensitive) == 0 ||
                        t == QLatin1String("1"));
    }
}

QString Field::displayFormat() const
{
    return m_table->m_displayFormats.value(m_index);
}
QString Field::editFormat() const
{
    return m_table->m_editFormats.value(m_index);
}

// ---------------------------------------------------------------------------------------------
// Table

Table::Table(const QString &alias, const QString &tableFile, QObject *parent)
    : QObject(parent), m_alias(alias)
{
    const TableDef *def = Schema::find(tableFile);
    if (!def)
        throw StoreError(QStringLiteral("Tabella sconosciuta: %1").arg(tableFile),
                         StoreError::Kind::TableMissing);
    m_def = *def;
    m_row.resize(m_def.fields.size());
    QStringList columns{QStringLiteral("RecId")};
    for (const FieldDef &f : m_def.fields)
        columns << f.name;
    m_selectColumns = columns.join(QLatin1String(", "));
    // Amounts show as the classic money formats: Lire without decimals, everything else in Euro.
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &f = m_def.fields[i];
        if (f.type != FieldType::Float ||
            f.name.compare(QLatin1String("ValoreEuro"), Qt::CaseInsensitive) == 0 ||
            f.name.compare(QLatin1String("Ritenuta"), Qt::CaseInsensitive) == 0)
            continue;
        const QString format =
            isLireField(f.name) ? QStringLiteral("#,###") : QStringLiteral("#,##0.00");
        m_displayFormats.insert(i, format);
        m_editFormats.insert(i, format);
    }
}

Table::~Table() = default;

Database &Table::database() const
{
    return Database::of(m_alias);
}

int Table::fieldIndex(const QString &name) const
{
    const auto known = m_fieldIndexes.constFind(name);
    if (known != m_fieldIndexes.constEnd())
        return *known;
    const int i = m_def.indexOf(name);
    if (i >= 0)
        m_fieldIndexes.insert(name, i);
    if (i < 0)
        throw StoreError(QStringLiteral("Campo inesistente: %1 (tabella %2)").arg(name, m_def.name),
                         StoreError::Kind::UnknownField);
    return i;
}

void Table::setEditFormat(const QString &field, const QString &format)
{
    m_editFormats.insert(fieldIndex(field), format);
}
void Table::setTextRule(const QString &field, TextRule rule)
{
    m_textRules.insert(fieldIndex(field), std::move(rule));
}

void Table::setIndexName(const QString &indexName)
{
    if (!indexName.isEmpty()) {
        bool known = false;
        for (const IndexDef &idx : m_def.indexes)
            known = known || idx.name.compare(indexName, Qt::CaseInsensitive) == 0;
        if (!known)
            throw StoreError(
                QStringLiteral("Indice %1 inesistente (tabella %2)").arg(indexName, m_def.name));
    }
    m_indexName = indexName;
    m_rowsSql.clear();
    m_firstSql.clear();
    m_selections.clear();
    invalidateCaches();
    if (isOpen()) {
        first();
        notify(ContentNotice);
    }
}

void Table::setFilter(const Filter &filter)
{
    for (const Condition &c : filter)
        fieldIndex(c.field);
    m_filter = filter;
    invalidateCaches();
    if (isOpen()) {
        first();
        notify(ContentNotice);
    }
}

void Table::setMasterLink(Table *master, const QString &masterField, const QString &detailField)
{
    disconnect(m_masterConnection);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (master)
        m_masterConnection = connect(master, &Table::recordChanged, this, [this] {
            if (isOpen() && !isEditing()) {
                invalidateCaches();
                first();
                notify(ContentNotice);
            }
        });
}

Filter Table::effectiveFilter() const
{
    Filter f = m_filter;
    if (m_master && m_master->isOpen())
        f.append(fieldEquals(m_detailField, m_master->value(m_masterField)));
    return f;
}

void Table::requireOpen() const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("La tabella %1 non è aperta").arg(m_def.name));
}

void Table::open()
{
    if (isOpen())
        return;
    database().requireTable(m_def.name);
    m_state = State::Browse;
    m_count = -1;
    fetchFirst(false);
    notify(StateNotice | RecordNotice);
}

void Table::openForAppend()
{
    if (isOpen())
        return;
    database().requireTable(m_def.name);
    m_state = State::Browse;
    m_appendOnly = true;
    invalidateCaches();
    setNoRow();
    m_eof = m_bof = true;
    notify(StateNotice | RecordNotice);
}

void Table::close()
{
    if (!isOpen())
        return;
    m_state = State::Inactive;
    m_modified = false;
    m_appendOnly = false;
    setNoRow();
    notify(StateNotice | RecordNotice);
}

// --- SQL pieces ------------------------------------------------------------------------------

QStringList Table::orderFields() const
{
    if (!m_indexName.isEmpty())
        for (const IndexDef &idx : m_def.indexes)
            if (idx.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                return idx.fields;
    if (m_def.keyedOrder)
        return m_def.primaryKey;
    return {};
}

QString Table::orderSql() const
{
    QStringList parts = orderFields();
    parts << QStringLiteral("RecId");
    return parts.join(QLatin1String(", "));
}

QString Table::selectColumns() const
{
    return m_selectColumns;
}

QString Table::whereSql(QVariantList &binds) const
{
    QStringList parts;
    const Database &db = database();
    const bool pg = db.driver() == Driver::Postgres;
    for (const Condition &c : effectiveFilter()) {
        const FieldDef &f = m_def.fields[fieldIndex(c.field)];
        QString column = f.name;
        QVariant value;
        if (c.asText) {
            column = pg ? QStringLiteral("CAST(%1 AS text)").arg(f.name)
                        : QStringLiteral("CAST(%1 AS TEXT)").arg(f.name);
            value = c.value.toString();
        } else {
            value = db.toStored(f, c.value);
        }
        if (value.isNull() && (c.op == Condition::Op::Eq || c.op == Condition::Op::Ne)) {
            parts << column + (c.op == Condition::Op::Eq ? QLatin1String(" IS NULL")
                                                         : QLatin1String(" IS NOT NULL"));
            continue;
        }
        parts << QStringLiteral("%1 %2 ?").arg(column, opSql(c.op));
        binds << value;
    }
    return parts.isEmpty() ? QString() : parts.join(QLatin1String(" AND "));
}

QSqlQuery &Table::prepared(const QString &sql) const
{
    Database &db = database();
    const quint64 connection = db.openConnection();
    if (m_preparedOn != connection) { // a connection opened again knows none of them
        m_prepared.clear();
        m_preparedOn = connection;
    }
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(db.connection());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            database().fail(sql, q->lastError());
        it = m_prepared.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

void Table::bindAll(QSqlQuery &q, const QVariantList &binds) const
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
}

// Values are taken from the statement one by one: a record object per row costs more than the
// row itself.
void Table::loadRow(const QSqlQuery &q, qint64 *recId, Row *row) const
{
    const Database &db = database();
    *recId = q.value(0).toLongLong();
    row->resize(m_def.fields.size());
    for (int i = 0; i < m_def.fields.size(); ++i)
        (*row)[i] = db.fromStored(m_def.fields[i], q.value(i + 1));
}

QVector<Table::ReadRow> Table::readRows(const QString &sql, const QVariantList &binds) const
{
    QVector<ReadRow> rows;
    Database &db = database();
    if (db.driver() == Driver::Sqlite) {
        db.read(
            sql, binds,
            [&](const QVariantList &values) {
                ReadRow &read = rows.emplace_back();
                read.id = values.value(0).toLongLong();
                read.row.resize(m_def.fields.size());
                for (int i = 0; i < m_def.fields.size(); ++i)
                    read.row[i] = db.fromStored(m_def.fields[i], values.value(i + 1));
            },
            m_def.name);
        return rows;
    }
    QSqlQuery &q = prepared(sql);
    const Finisher done{q};
    bindAll(q, binds);
    if (!q.exec())
        db.fail(m_def.name, q.lastError());
    while (q.next()) {
        ReadRow &read = rows.emplace_back();
        loadRow(q, &read.id, &read.row);
    }
    return rows;
}

// --- positioning -----------------------------------------------------------------------------

void Table::setCurrent(qint64 recId, const Row &row, int recNo)
{
    m_recId = recId;
    m_row = row;
    m_recNo = recNo;
}

void Table::setNoRow()
{
    m_recId = -1;
    m_row = Row(m_def.fields.size());
    m_recNo = 0;
    m_ahead.clear();
}

void Table::invalidateCaches()
{
    m_count = -1;
    m_ahead.clear();
}

// Reads the first (or last) row only: a table opened to append to reads no more; the rows after
// it are read in pages when the cursor moves on.
bool Table::fetchFirst(bool fromEnd)
{
    QVariantList binds;
    const QString where = whereSql(binds);
    // The first row without a filter is read at every opening: its statement is made once.
    const bool plainFirst = where.isEmpty() && !fromEnd;
    if (!plainFirst || m_firstSql.isEmpty()) {
        QString order = orderSql();
        if (fromEnd) {
            QStringList descending;
            for (const QString &f : orderFields())
                descending << f + QLatin1String(" DESC");
            descending << QStringLiteral("RecId DESC");
            order = descending.join(QLatin1String(", "));
        }
        const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                                .arg(selectColumns(), m_def.name,
                                     where.isEmpty() ? QString() : " WHERE " + where, order);
        if (!plainFirst)
            return takeFirst(readRows(sql, binds), fromEnd);
        m_firstSql = sql;
    }
    return takeFirst(readRows(m_firstSql, binds), fromEnd);
}

bool Table::takeFirst(const QVector<ReadRow> &found, bool fromEnd)
{
    m_ahead.clear();
    m_eof = m_bof = true;
    if (found.isEmpty()) {
        setNoRow();
        return false;
    }
    setCurrent(found.first().id, found.first().row, fromEnd ? recordCount() : 1);
    m_eof = fromEnd;
    m_bof = !fromEnd;
    return true;
}

// Reads the row after (or before) the current one in the current order.
bool Table::fetchNeighbour(bool forward)
{
    if (m_recId < 0)
        return false;
    if (forward && !m_ahead.empty()) {
        auto [id, row] = m_ahead.front();
        m_ahead.pop_front();
        setCurrent(id, row, m_recNo > 0 ? m_recNo + 1 : 0);
        return true;
    }
    const int here = recNo();
    const int offset = forward ? here : here - 2;
    if (offset < 0)
        return false;
    return loadPage(offset, forward ? PageSize : 1);
}

// Makes the row at offset (from 0, in the current order) current and keeps the rows read after
// it, up to count in all, for the next steps forward.
bool Table::loadPage(int offset, int count)
{
    QVariantList binds;
    const QString sql = pageSql(binds, offset, count);
    const QVector<ReadRow> page = readRows(sql, binds);
    if (page.isEmpty())
        return false;
    setCurrent(page.first().id, page.first().row, offset + 1);
    m_ahead.clear();
    for (qsizetype i = 1; i < page.size(); ++i)
        m_ahead.emplace_back(page[i].id, page[i].row);
    return true;
}

// The statement that reads count rows from offset in the current order and filter; binds gets
// its values.
QString Table::pageSql(QVariantList &binds, int offset, int count) const
{
    const QString where = whereSql(binds);
    binds << QVariant(count) << QVariant(offset);
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ? OFFSET ?")
        .arg(selectColumns(), m_def.name, where.isEmpty() ? QString() : " WHERE " + where,
             orderSql());
}

int Table::recNo()
{
    if (!isOpen())
        return 0;
    if (m_state == State::Insert)
        return recordCount() + 1;
    if (m_recId < 0)
        return 0;
    if (m_recNo > 0)
        return m_recNo;
    // Count the rows before the current one in the current order.
    QVariantList binds;
    QString where = whereSql(binds);
    const QStringList fields = orderFields();
    QStringList lhs = fields;
    lhs << QStringLiteral("RecId");
    QStringList marks;
    const Database &db = database();
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        binds << db.toStored(m_def.fields[i], m_row[i]);
        marks << QStringLiteral("?");
    }
    binds << m_recId;
    marks << QStringLiteral("?");
    const QString before = QStringLiteral("(%1) < (%2)").arg(lhs.join(", "), marks.join(", "));
    where = where.isEmpty() ? before : where + " AND " + before;
    QSqlQuery &q =
        prepared(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_def.name, where));
    const Finisher done{q};
    bindAll(q, binds);
    if (!q.exec() || !q.next())
        db.fail(m_def.name, q.lastError());
    m_recNo = q.value(0).toInt() + 1;
    return m_recNo;
}

int Table::recordCount()
{
    if (!isOpen())
        return 0;
    if (m_count >= 0 && m_countGeneration == database().generation())
        return m_count;
    QVariantList binds;
    const QString where = whereSql(binds);
    QSqlQuery &q = prepared(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                .arg(m_def.name, where.isEmpty() ? QString() : " WHERE " + where));
    const Finisher done{q};
    bindAll(q, binds);
    if (!q.exec() || !q.next())
        database().fail(m_def.name, q.lastError());
    m_count = q.value(0).toInt();
    m_countGeneration = database().generation();
    return m_count;
}

bool Table::isEmpty()
{
    return m_state != State::Insert && m_recId < 0 && recordCount() == 0;
}

QVector<Table::Row> Table::peekRows(int fromRecNo, int count)
{
    QVector<Row> rows;
    if (!isOpen() || count <= 0 || fromRecNo < 1)
        return rows;
    QVariantList binds;
    const QString sql = pageSql(binds, fromRecNo - 1, count);
    for (ReadRow &read : readRows(sql, binds))
        rows.append(std::move(read.row));
    return rows;
}

QVector<Table::Row> Table::rows()
{
    QVariantList binds;
    const QString where = whereSql(binds);
    QString sql;
    if (where.isEmpty()) { // the same statement every time: made once
        if (m_rowsSql.isEmpty())
            m_rowsSql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(selectColumns(), m_def.name, orderSql());
        sql = m_rowsSql;
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                  .arg(selectColumns(), m_def.name, where, orderSql());
    }
    QVector<Row> rows;
    for (ReadRow &read : readRows(sql, binds))
        rows.append(std::move(read.row));
    return rows;
}

QVector<Table::Row> Table::rows(const QStringList &fields)
{
    QVariantList binds;
    const QString where = whereSql(binds);
    const auto select = [&] {
        Selection selection;
        for (const QString &field : fields)
            selection.fields << fieldIndex(field);
        selection.sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                            .arg(fields.join(QLatin1String(", ")), m_def.name,
                                 where.isEmpty() ? QString() : " WHERE " + where, orderSql());
        return selection;
    };
    if (where.isEmpty() && !m_selections.contains(fields))
        m_selections.insert(fields, select());
    const Selection selection = where.isEmpty() ? m_selections.value(fields) : select();
    Database &db = database();
    QVector<Row> rows;
    db.read(
        selection.sql, binds,
        [&](const QVariantList &values) {
            Row &row = rows.emplace_back(values.size());
            for (qsizetype i = 0; i < values.size(); ++i)
                row[i] = db.fromStored(m_def.fields[selection.fields[i]], values[i]);
        },
        m_def.name);
    return rows;
}

// --- events and browse mode ------------------------------------------------------------------

void Table::doBeforeScroll()
{
    if (beforeScroll)
        beforeScroll(*this);
}

void Table::doAfterScroll()
{
    if (afterScroll)
        afterScroll(*this);
}

void Table::emitMoved()
{
    notify(RecordNotice);
}

void Table::notify(int notices)
{
    if (m_batchDepth > 0) {
        m_heldNotices |= notices;
        return;
    }
    if (notices & StateNotice)
        Q_EMIT stateChanged();
    if (notices & ContentNotice)
        Q_EMIT contentChanged();
    if (notices & RecordNotice)
        Q_EMIT recordChanged();
}

void Table::releaseNotices()
{
    const int held = m_heldNotices;
    m_heldNotices = 0;
    notify(held);
}

Table::Batch::Batch(Table &table) : m_table(table)
{
    ++m_table.m_batchDepth;
}

Table::Batch::~Batch()
{
    if (--m_table.m_batchDepth == 0)
        m_table.releaseNotices();
}

// A pending change is posted when modified; an untouched new row is dropped.
bool Table::checkBrowseMode()
{
    if (!isEditing())
        return true;
    Q_EMIT updateRecord();
    if (m_modified) {
        if (!post())
            return false;
        // A rule that appends the next row after a post leaves it untouched: the move drops it.
        if (m_state == State::Insert && !m_modified)
            cancel();
    } else if (m_state == State::Insert) {
        cancel();
    } else {
        m_state = State::Browse;
        notify(StateNotice);
    }
    return true;
}

// --- navigation ------------------------------------------------------------------------------

void Table::first()
{
    moveToEnd(false);
}
void Table::last()
{
    moveToEnd(true);
}

void Table::moveToEnd(bool last)
{
    requireOpen();
    if (!checkBrowseMode())
        return;
    doBeforeScroll();
    fetchFirst(last);
    emitMoved();
    doAfterScroll();
}

void Table::next()
{
    step(true);
}
void Table::prior()
{
    step(false);
}

void Table::step(bool forward)
{
    requireOpen();
    if (!checkBrowseMode())
        return;
    bool &pastEnd = forward ? m_eof : m_bof;
    (forward ? m_bof : m_eof) = false;
    if (m_recId < 0) {
        pastEnd = true;
        return;
    }
    doBeforeScroll();
    pastEnd = !fetchNeighbour(forward);
    if (!pastEnd) {
        emitMoved();
        doAfterScroll();
    }
}

bool Table::moveTo(int target)
{
    requireOpen();
    if (!checkBrowseMode())
        return false;
    if (target < 1 || target > recordCount())
        return false;
    if (m_recId >= 0 && recNo() == target)
        return true;
    doBeforeScroll();
    if (!loadPage(target - 1, PageSize))
        return false;
    m_eof = m_bof = false;
    emitMoved();
    doAfterScroll();
    return true;
}

// Moves to the first row of the current order that meets where; stays put when none does.
bool Table::moveToFirstMatch(const QString &where, const QVariantList &binds)
{
    const QVector<ReadRow> found =
        readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                     .arg(selectColumns(), m_def.name, where, orderSql()),
                 binds);
    if (found.isEmpty())
        return false;
    doBeforeScroll();
    setCurrent(found.first().id, found.first().row, 0);
    m_ahead.clear();
    m_eof = m_bof = false;
    emitMoved();
    doAfterScroll();
    return true;
}

bool Table::findKey(const QVariantList &keyValues)
{
    requireOpen();
    if (!checkBrowseMode())
        return false;
    const QStringList fields = orderFields();
    if (keyValues.isEmpty() || keyValues.size() > fields.size())
        throw StoreError(
            QStringLiteral("Ricerca per chiave non valida sulla tabella %1").arg(m_def.name));
    QVariantList binds;
    QString where = whereSql(binds);
    const Database &db = database();
    for (int k = 0; k < keyValues.size(); ++k) {
        const FieldDef &f = m_def.fields[fieldIndex(fields[k])];
        const QVariant stored = db.toStored(f, keyValues[k]);
        const QString cond =
            stored.isNull() ? f.name + QLatin1String(" IS NULL") : f.name + QLatin1String(" = ?");
        if (!stored.isNull())
            binds << stored;
        where = where.isEmpty() ? cond : where + " AND " + cond;
    }
    return moveToFirstMatch(where, binds);
}

bool Table::locate(const QString &fieldName, const QString &text, bool partial)
{
    requireOpen();
    if (!checkBrowseMode())
        return false;
    const FieldDef &f = m_def.fields[fieldIndex(fieldName)];
    const Database &db = database();
    QVariantList binds;
    QString where = whereSql(binds);
    // A prefix is a range on the lower-case form, which the schema indexes for the fields that
    // the searches locate on; a LIKE would read the whole table.
    const QString column = Schema::foldedColumn(db, f);
    const QString key = Schema::foldedText(db, text);
    QString cond;
    if (!partial) {
        cond = column + QLatin1String(" = ?");
        binds << key;
    } else {
        const QString end = prefixSuccessor(key);
        cond = column + QLatin1String(" >= ?");
        binds << key;
        if (!end.isEmpty()) {
            cond += QLatin1String(" AND ") + column + QLatin1String(" < ?");
            binds << end;
        }
    }
    where = where.isEmpty() ? cond : where + " AND " + cond;
    return moveToFirstMatch(where, binds);
}

void Table::refresh()
{
    requireOpen();
    if (!checkBrowseMode())
        return;
    invalidateCaches();
    if (m_recId < 0) {
        fetchFirst(false);
    } else {
        const QVector<ReadRow> found = readRows(
            QStringLiteral("SELECT %1 FROM %2 WHERE RecId = ?").arg(selectColumns(), m_def.name),
            {m_recId});
        if (!found.isEmpty()) {
            setCurrent(found.first().id, found.first().row, 0);
        } else {
            fetchFirst(false);
        }
    }
    emitMoved();
}

// --- editing ---------------------------------------------------------------------------------

QVariant Table::valueAt(int index) const
{
    if (index < 0 || index >= m_row.size())
        throw StoreError(QStringLiteral("Campo inesistente (tabella %1)").arg(m_def.name),
                         StoreError::Kind::UnknownField);
    return m_row[index];
}

void Table::setValueAt(int index, const QVariant &value)
{
    requireOpen();
    if (index < 0 || index >= m_row.size())
        throw StoreError(QStringLiteral("Campo inesistente (tabella %1)").arg(m_def.name),
                         StoreError::Kind::UnknownField);
    if (!isEditing())
        edit();
    const FieldDef &f = m_def.fields[index];
    QVariant v;
    if (value.isValid() && !value.isNull()) {
        bool ok = true;
        switch (f.type) {
        case FieldType::Text: {
            QString s = value.typeId() == QMetaType::Double ? numberToText(value.toDouble())
                                                            : value.toString();
            if (f.size > 0 && s.size() > f.size)
                s.truncate(f.size);
            if (!s.isEmpty())
                v = s;
            break;
        }
        case FieldType::Integer:
        case FieldType::AutoInc:
            v = value.toInt(&ok);
            if (!ok && value.typeId() == QMetaType::QString &&
                value.toString().trimmed().isEmpty()) {
                v = QVariant();
                ok = true;
            }
            break;
        case FieldType::Float:
            if (value.typeId() == QMetaType::QString) {
                if (value.toString().trimmed().isEmpty())
                    break;
                v = parseNumber(value.toString(), &ok);
            } else {
                v = value.toDouble(&ok);
            }
            break;
        case FieldType::Date:
            if (value.typeId() == QMetaType::QDateTime)
                v = value.toDateTime().date();
            else if (value.typeId() == QMetaType::QString)
                v = parseShortDate(value.toString());
            else
                v = value.toDate();
            ok = v.toDate().isValid();
            break;
        case FieldType::Time:
            v = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
            ok = v.toTime().isValid();
            break;
        case FieldType::Logical:
            v = value.toBool();
            break;
        }
        if (!ok)
            throw StoreError(QStringLiteral("'%1' non è un valore valido per il campo %2")
                                 .arg(value.toString(), f.name),
                             StoreError::Kind::Conversion);
    }
    m_row[index] = v;
    if (!m_inNewRecord)
        m_modified = true;
    if (m_batchDepth > 0)
        m_heldNotices |= RecordNotice;
    else
        Q_EMIT fieldChanged(index);
}

void Table::append()
{
    requireOpen();
    if (!checkBrowseMode())
        return;
    doBeforeScroll();
    m_savedRecId = m_recId;
    m_saved = m_row;
    m_state = State::Insert;
    m_row = Row(m_def.fields.size());
    m_recNo = 0;
    m_ahead.clear();
    m_inNewRecord = true;
    try {
        if (m_master && m_master->isOpen())
            m_row[fieldIndex(m_detailField)] = m_master->value(m_masterField);
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        m_inNewRecord = false;
        throw;
    }
    m_inNewRecord = false;
    m_modified = false;
    notify(StateNotice);
    emitMoved();
    doAfterScroll();
}

void Table::edit()
{
    requireOpen();
    if (isEditing())
        return;
    if (m_recId < 0) {
        append();
        return;
    }
    Database &db = database();
    if (db.inTransaction() && db.driver() == Driver::Postgres) {
        // Inside a posting the row is locked and read again, so a counter is read under the lock.
        QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE RecId = ? FOR UPDATE")
                                    .arg(selectColumns(), m_def.name));
        const Finisher done{q};
        q.bindValue(0, m_recId);
        if (!q.exec())
            db.fail(m_def.name, q.lastError());
        if (q.next()) {
            qint64 id;
            loadRow(q, &id, &m_row);
        }
    }
    m_saved = m_row;
    m_state = State::Edit;
    m_modified = false;
    notify(StateNotice);
}

// Kept prepared: a work table takes its next row number at every row the operator adds.
QVariant Table::nextAutoInc(int index) const
{
    return database()
        .readRow(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                     .arg(m_def.fields[index].name, m_def.name),
                 {}, m_def.name)
        .value(0)
        .toInt();
}

// SQLite hands the new row's identity over for free; PostgreSQL returns it with the insert,
// unless the cursor only appends and never comes back to the row.
void Table::writeInsert()
{
    Database &db = database();
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].type == FieldType::AutoInc && m_row[i].isNull())
            m_row[i] = nextAutoInc(i);
    if (m_insertSql.isEmpty()) {
        QStringList names, marks;
        for (const FieldDef &f : m_def.fields) {
            names << f.name;
            marks << QStringLiteral("?");
        }
        m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_def.name, names.join(", "), marks.join(", "));
    }
    if (db.driver() == Driver::Sqlite) {
        runOnEngine(m_insertSql, storedRow(), "INSERT");
        m_recId = m_appendOnly ? -1 : sqlite3_last_insert_rowid(db.sqliteHandle());
        return;
    }
    const bool returning = !m_appendOnly;
    const quint64 connection = db.openConnection();
    if (!m_insert || m_insertReturnsId != returning || m_insertOn != connection) {
        m_insert = std::make_unique<QSqlQuery>(db.connection());
        m_insertReturnsId = returning;
        m_insertOn = connection;
        if (!m_insert->prepare(m_insertSql +
                               (returning ? QStringLiteral(" RETURNING RecId") : QString()))) {
            const QSqlError error = m_insert->lastError();
            m_insert.reset();
            db.fail(m_def.name, error);
        }
    }
    const QVariantList values = storedRow();
    for (int i = 0; i < values.size(); ++i)
        m_insert->bindValue(i, values[i]);
    if (!m_insert->exec() || (returning && !m_insert->next())) {
        const QSqlError error = m_insert->lastError();
        m_insert->finish();
        db.fail(QStringLiteral("INSERT %1").arg(m_def.name), error);
    }
    m_recId = returning ? m_insert->value(0).toLongLong() : -1;
    m_insert->finish();
}

QVariantList Table::storedRow() const
{
    const Database &db = database();
    QVariantList values;
    values.reserve(m_def.fields.size());
    for (int i = 0; i < m_def.fields.size(); ++i)
        values << db.toStored(m_def.fields[i], m_row[i]);
    return values;
}

// The statement kept by the connection and run straight on SQLite, as Database::write() runs
// one; post() ran the statement hook and marks the write.
void Table::runOnEngine(const QString &sql, const QVariantList &values, const char *verb)
{
    Database &db = database();
    db.reopenIfLost();
    QSqlError error;
    if (!db.m_direct.run(db.sqliteHandle(), sql, values, &error))
        db.fail(QStringLiteral("%1 %2").arg(QLatin1String(verb), m_def.name), error);
}

// Only the fields changed since edit() are written: a counter moved in the agency record does
// not rewrite its other twenty-odd fields.
void Table::writeUpdate()
{
    Database &db = database();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        if (i < m_saved.size() && m_saved[i] == m_row[i] &&
            m_saved[i].isNull() == m_row[i].isNull())
            continue;
        sets << m_def.fields[i].name + QLatin1String(" = ?");
        binds << db.toStored(m_def.fields[i], m_row[i]);
    }
    if (sets.isEmpty())
        return;
    binds << m_recId;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE RecId = ?").arg(m_def.name, sets.join(", "));
    if (db.driver() == Driver::Sqlite) {
        runOnEngine(sql, binds, "UPDATE");
        return;
    }
    QSqlQuery &q = prepared(sql);
    const Finisher done{q};
    bindAll(q, binds);
    if (!q.exec())
        db.fail(QStringLiteral("UPDATE %1").arg(m_def.name), q.lastError());
}

bool Table::post()
{
    requireOpen();
    if (!isEditing())
        return true;
    Q_EMIT updateRecord();
    try {
        if (beforePost && !beforePost(*this))
            return false;
    } catch (const SilentAbort &) {
        return false;
    }
    const bool inserting = m_state == State::Insert;
    database().beforeStatement();
    if (inserting)
        writeInsert();
    else
        writeUpdate();
    database().touch();
    m_state = State::Browse;
    m_modified = false;
    invalidateCaches();
    m_recNo = 0;
    m_eof = m_bof = false;
    notify(StateNotice);
    notify(ContentNotice);
    emitMoved();
    if (afterPost)
        afterPost(*this);
    return true;
}

void Table::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    if (inserting) {
        m_recId = m_savedRecId;
        m_row = m_saved;
        m_recNo = 0;
        if (m_recId < 0 && recordCount() > 0)
            fetchFirst(false);
        else if (m_recId >= 0)
            refresh();
    } else {
        m_row = m_saved;
    }
    notify(StateNotice);
    emitMoved();
}

void Table::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_recId < 0)
        throw StoreError(
            QStringLiteral("Nessun record da cancellare (tabella %1)").arg(m_def.name));
    const int at = recNo();
    m_state = State::Browse;
    m_modified = false;
    QSqlQuery &q = prepared(QStringLiteral("DELETE FROM %1 WHERE RecId = ?").arg(m_def.name));
    const Finisher done{q};
    q.bindValue(0, m_recId);
    if (!q.exec())
        database().fail(m_def.name, q.lastError());
    database().touch();
    invalidateCaches();
    setNoRow();
    const int count = recordCount();
    if (count > 0)
        moveTo(std::min(at, count));
    notify(StateNotice);
    notify(ContentNotice);
    emitMoved();
}

void Table::emptyTable()
{
    Database &db = database();
    db.requireTable(m_def.name);
    if (m_emptySql.isEmpty())
        m_emptySql = QStringLiteral("DELETE FROM %1").arg(m_def.name);
    db.write(m_emptySql);
    invalidateCaches();
    setNoRow();
    if (isOpen()) {
        m_state = State::Browse;
        m_modified = false;
        m_eof = m_bof = true;
        notify(StateNotice);
        notify(ContentNotice);
        emitMoved();
    }
}

} // namespace desk::store
