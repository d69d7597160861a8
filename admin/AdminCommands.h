#pragma once

class QString;
class QTextStream;

namespace desk::admin {

// The store commands of deskadmin. Each reports on out and throws StoreError when an alias
// cannot be reached or a table cannot be written.

// Writes the default alias file when there is none, creates the missing tables and, on the first
// run (no agency record yet), loads the demo agency. Prints only where the data is.
void runSetup(QTextStream &out);
// Creates every missing table of both aliases; existing tables and their rows stay as they are.
void runInit(QTextStream &out);
// Loads the demo agency into the tables that are empty and says which were left alone.
void runDemo(QTextStream &out);
// Copies the books (FondoDat) to target, or to a dated file in the backup folder when target is
// empty, and says where.
void runBackup(const QString &target, QTextStream &out);
// Copies the books to a place away from them (BackupDestination) and says where.
void runBackupTo(const QString &destination, QTextStream &out);
// Puts the copy of the books in file back in their place, once checked, keeping the books it
// replaces in the backup folder; says where.
void runRestore(const QString &file, QTextStream &out);
// The same from a place away from the books: the copy named (a restic snapshot, a file of the
// folder), else the latest.
void runRestoreFrom(const QString &destination, const QString &copy, QTextStream &out);
// Restores a copy into a scratch place and checks it as a restore would, and records the
// outcome for the menu: the latest copy of the backup folder and the latest at BACKUP_TO, or
// the copy named at destination. Returns the exit status: 0 when every copy restores.
int runVerifyBackup(const QString &destination, const QString &copy, QTextStream &out);
// Seals the registrations that have none (posted before the seals, or imported) and says how
// many.
void runSeal(QTextStream &out);

} // namespace desk::admin
