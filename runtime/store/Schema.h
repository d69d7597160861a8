#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace desk::store {

class Database;

enum class FieldType { Text, Integer, AutoInc, Float, Date, Time, Logical };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // text width; 0 = not fixed
};

struct IndexDef
{
    QString name; // "IdxColonna"
    QStringList fields;
};

// One table layout. Every stored table also carries a hidden row identity "RecId" (not a field
// of the layout) that gives rows without a key their insertion order.
struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QStringList primaryKey; // unique; empty = rows in insertion order
    QList<IndexDef> indexes;
    bool keyedOrder = true; // false: the primary index does not order the rows (nullable parts)
    QStringList prefixSearched = {}; // fields found by their first letters, ignoring case (indexed)

    int indexOf(const QString &field) const; // case-insensitive, -1 when absent
    const FieldDef *field(const QString &name) const;
};

enum class AliasKind { Shared, Work };

namespace Schema {

// Base name without extension and case: "Movimenti.db" -> "Movimenti".
QString baseName(const QString &tableFile);

// Layout of a table by (file) name, nullptr when the name is unknown.
const TableDef *find(const QString &tableFile);

const QList<TableDef> &sharedTables(); // FondoDat
const QList<TableDef> &workTables();   // FondoDatLocale, CassettoTmp included

// The alias a table lives under: the work tables under FondoDatLocale, the others under FondoDat.
QString aliasOf(const QString &tableFile);

// The form of a field that a case-insensitive prefix search compares, and of the searched text:
// lower case, ordered by code point on both engines, so a prefix is a range of an index.
QString foldedColumn(const Database &db, const FieldDef &field);
QString foldedText(const Database &db, const QString &text);

// The form of a column (an SQL expression) and of a text that a search for a part of it compares:
// every letter in lower case as the operator reads it, accented ones included, on both engines.
QString lettersFoldedColumn(const Database &db, const QString &column);
QString lettersFoldedText(const QString &text);

// The index of the registrations' texts, a description or a payer, that the journal's search by
// text reads: on SQLite a trigram full-text table (TextIndex) holding each registration's key
// and texts, filled by triggers on Movimenti and Titoli; on PostgreSQL trigram indexes on the
// lowered columns, when the books' server has pg_trgm.
inline constexpr char TextIndex[] = "TestiMovimenti";
bool hasTextIndex(Database &db);
// Fills the SQLite text index afresh from Movimenti and Titoli, in the caller's transaction:
// after their rows were emptied or replaced as a whole. PostgreSQL keeps its indexes itself.
void rebuildTextIndex(Database &db);

// Creates each missing table of the alias' kind and the secondary and prefix-search indexes that
// an older table lacks; existing tables and their rows are left alone. PostgreSQL books get the
// posting function (PostingFunction.h), installed afresh. The shared books get the text index,
// built when it is missing or empty while Movimenti holds rows.
void createMissing(Database &db, AliasKind kind);

// Drops and re-creates one table.
void recreate(Database &db, const TableDef &def);

// Whether the table is there exactly as create would lay it out: on SQLite its columns as the
// statement declares them and its indexes by name. PostgreSQL tables are never taken as matching.
bool matchesLayout(Database &db, const TableDef &def);

// A work table emptied for a new start: emptied when it matches its layout, made afresh when it is
// missing or laid out otherwise (an older or damaged file).
void emptyOrRecreate(Database &db, const TableDef &def);

} // namespace Schema

} // namespace desk::store
