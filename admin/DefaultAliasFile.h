#pragma once

#include <QString>

namespace desk::admin {

// The alias file of a single workstation: both aliases as SQLite files in one folder.
class DefaultAliasFile
{
public:
    // The per-user data folder the default aliases point to (~/.local/share/cashdesk).
    static QString dataFolder();
    // Writes the file, creating its folder; throws StoreError when it cannot.
    static void write(const QString &file, const QString &folder);
};

} // namespace desk::admin
