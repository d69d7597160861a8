#pragma once

#include "Database.h"

#include <QProcessEnvironment>
#include <QString>

namespace desk::store {

// A place away from the books for their copies (deskadmin backup --to, BACKUP_TO, restore
// --from), so that a lost disk or a stolen workstation does not take the copies with the books:
// - a restic repository, "restic:" followed by restic's own name of it ("restic:/mnt/nas/copie",
//   "restic:sftp:host:/copie"), or an "sftp:" name as restic writes it; restic deduplicates and
//   encrypts, with the password read from a file that only its owner may read
//   (BACKUP_PASSWORD_FILE in the alias file, else restic's own RESTIC_PASSWORD_FILE);
// - any other name is a folder (another disk, a mounted share): the copy is written there as a
//   file, encrypted with age to the public key BACKUP_RECIPIENT when the alias file gives one
//   (FondoDat-....sqlite.age), read back with the private key in BACKUP_IDENTITY_FILE.
// The tools run from the PATH with argument lists, never through a shell, and no password is
// ever among their arguments.
class BackupDestination
{
public:
    BackupDestination(const AliasSettings &books, const QString &where);

    bool isRepository() const { return !m_repository.isEmpty(); }
    QString where() const { return m_where; }
    // Whether copies can be read back from there on this workstation (an age copy needs the
    // private key).
    bool readable() const;
    // Sends the whole copy in file there, named name (a dated file name); returns where it went.
    // Throws StoreError with the reason when it cannot.
    QString send(const QString &file, const QString &name) const;
    // Brings the copy named (a restic snapshot, a file of the folder; empty: the latest) into
    // folder, decrypted; returns the local file and sets taken to when the copy was taken.
    // Throws StoreError with the reason when it cannot.
    QString fetch(const QString &copy, const QString &folder, QDateTime *taken) const;

private:
    QProcessEnvironment resticEnvironment() const;
    QString copyName() const; // the books' copy inside a restic snapshot: /FondoDat.sqlite
    QString latestInFolder() const;

    AliasSettings m_books;
    QString m_where;
    QString m_repository; // restic's name of the repository; empty for a folder
};

} // namespace desk::store
