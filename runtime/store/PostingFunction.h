#pragma once

#include <QString>
#include <QStringList>

namespace desk::store {

class Database;

// On PostgreSQL books a registration is posted by one call of a function kept in the books: the
// number taken from the desk's counter (none for the carry-forward), the rows written, the seal
// chained to the desk's last one, in one statement and one round trip, so the counter row is held
// only while the server writes. Its arguments, all bound: the desk, whether a number is taken,
// the rows (jsonb: per table in lower case, an array of objects of stored values by lower-case
// field, the key left out), and the seal's lines past the key (jsonb: an array of [table, text]
// in the seal's order). Returns the number and the date the registration took: the desk's working
// date read under the same lock as the number (the carry-forward locks the record to read it).
inline constexpr auto PostingFunction = "desk_post_registration";

// The tables the function writes, in the seal's order. The first three fields of each are the
// registration's key (Cassa, NumeroRegistrazione, DataRegistrazione).
const QStringList &PostedTables();

// Installs or replaces the function on PostgreSQL books; SQLite books have none.
void InstallPostingFunction(Database &db);

} // namespace desk::store
