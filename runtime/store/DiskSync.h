#pragma once

#include <QString>

namespace desk::store {

// A file on disk before it takes its name: after a crash a rename must find it whole.
bool FlushFileToDisk(const QString &file);
// The folder's entries on disk, so that a rename inside it survives a crash.
bool FlushFolderToDisk(const QString &folder);

} // namespace desk::store
