#include "Scratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace desk::store {

namespace {

// The host's name in the characters a file name and the marks' pattern keep.
QString hostPart()
{
    QString host;
    for (const QChar c : QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0))
        if (c.isLetterOrNumber() && c.unicode() < 128)
            host += c;
    return host.isEmpty() ? QStringLiteral("host") : host.left(24);
}

const QRegularExpression &scratchFolderName()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.ripristino-(\\d+-[A-Za-z0-9]+)-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &partialFileName()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.(\\d+-[A-Za-z0-9]+)\\.[A-Za-z0-9]{6}\\.parziale$"));
    return pattern;
}

} // namespace

QString scratchMark()
{
    return QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(hostPart());
}

bool scratchMakerGone(const QString &mark)
{
    const qsizetype dash = mark.indexOf(QLatin1Char('-'));
    if (dash <= 0 || mark.mid(dash + 1) != hostPart())
        return false;
    bool ok = false;
    const qint64 pid = mark.left(dash).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::unique_ptr<QTemporaryDir> makeScratchFolder(const QString &folder)
{
    return std::make_unique<QTemporaryDir>(
        QDir(folder).filePath(QStringLiteral(".ripristino-%1-XXXXXX").arg(scratchMark())));
}

QString partialFileTemplate(const QString &target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.XXXXXX.parziale").arg(info.fileName(), scratchMark()));
}

QStringList removeStaleScratch(const QString &folder)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QRegularExpressionMatch scratch =
            (entry.isDir() ? scratchFolderName() : partialFileName()).match(name);
        if (!scratch.hasMatch() || !scratchMakerGone(scratch.captured(1)))
            continue;
        const bool gone = entry.isDir() ? QDir(entry.filePath()).removeRecursively()
                                        : QFile::remove(entry.filePath());
        if (gone)
            removed << name;
    }
    return removed;
}

} // namespace desk::store
