#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace desk::store {

// The scratch a restore or a copy works in (a folder .ripristino-<mark>-XXXXXX, a partial copy
// .<name>.<mark>.XXXXXX.parziale) carries the mark of the process that made it, <pid>-<host>: a
// process that was killed cannot remove its own, and the next start tells them by the mark.

// This process's mark.
QString scratchMark();
// Whether the process of a mark is gone: on this host and no longer running. A mark of another
// host is never taken as gone.
bool scratchMakerGone(const QString &mark);
// A scratch folder of this process inside folder; check isValid().
std::unique_ptr<QTemporaryDir> makeScratchFolder(const QString &folder);
// The template of a partial file of this process beside target, for QTemporaryFile.
QString partialFileTemplate(const QString &target);
// Removes the scratch folders and partial copies in folder whose process is gone; returns their
// names.
QStringList removeStaleScratch(const QString &folder);

} // namespace desk::store
