#pragma once

#include <QString>

class QFile;

namespace desk::store {

// A file on disk before it takes its name: after a crash a rename must find it whole.
bool flushFileToDisk(const QString &file);
// The folder's entries on disk, so that a rename inside it survives a crash.
bool flushFolderToDisk(const QString &folder);
// The whole of a file written into an open one, on disk when it returns true; why otherwise.
bool copyIntoFile(const QString &from, QFile &to, QString &why);
// Renames from to to; fresh never replaces a file already there (false, errno EEXIST).
bool renameFile(const QString &from, const QString &to, bool fresh);

} // namespace desk::store
