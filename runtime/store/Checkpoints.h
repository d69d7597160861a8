#pragma once

#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace desk::store {

// SQLite before 3.51.3 can lose committed transactions when a checkpoint starts right after
// another one ended while a third connection commits. Every connection to SQLite books therefore
// runs with its automatic checkpoints off, and the suite empties the write-ahead log itself, at
// moments it chooses, in TRUNCATE mode: that mode holds the writer lock from its start to its end
// (as FULL and RESTART do) and waits for the readers, so no commit runs beside it.

// Turns the connection's automatic checkpoints off: the first statement on a connection to the
// books. Returns the engine's words when refused, empty when done.
QString turnOffAutomaticCheckpoints(QSqlDatabase &db);
// The same on a connection opened with SQLite's own calls (a copy's file).
QString turnOffAutomaticCheckpoints(sqlite3 *db);

// The size of the log past which a posting empties it (about SQLite's own 1000 pages).
inline constexpr qint64 CheckpointLogBytes = 4 * 1024 * 1024;

// Empties the log into the database file and truncates it, waiting for the other connections as
// the connection's busy timeout says. False when another connection kept the books past it: the
// log stays as it is, whole, for the next checkpoint.
bool checkpointLog(sqlite3 *db);

} // namespace desk::store
