#pragma once

#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace desk::store {

// SQLite before 3.51.3 can lose committed transactions when a checkpoint starts right after
// another one ended while a third connection commits. Every connection to SQLite books therefore
// runs with its automatic checkpoints off, and the suite empties the write-ahead log itself, at
// moments it chooses, in TRUNCATE mode: that mode holds the writer lock from its start to its end
// (as FULL and RESTART do), so no commit runs beside it.

// Turns the connection's automatic checkpoints off: the first statement on a connection to the
// books. Returns the engine's words when refused, empty when done.
QString turnOffAutomaticCheckpoints(QSqlDatabase &db);
// The same on a connection opened with SQLite's own calls (a copy's file).
QString turnOffAutomaticCheckpoints(sqlite3 *db);

// The size of the log past which a posting empties it (about SQLite's own 1000 pages).
inline constexpr qint64 CheckpointLogBytes = 4 * 1024 * 1024;

// Empties the log into the database file and truncates it, waiting for no other connection: a
// writer at work, or a reader of an older moment (the day's copy), and it is false: what could
// go into the file went, the log stays whole for the next checkpoint. The connection's busy
// timeout is as it was.
bool checkpointLog(sqlite3 *db);

} // namespace desk::store
