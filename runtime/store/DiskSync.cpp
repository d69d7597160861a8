#include "DiskSync.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace desk::store {

namespace {

bool flush(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

bool flushFileToDisk(const QString &file)
{
    return flush(file, O_RDONLY);
}

bool flushFolderToDisk(const QString &folder)
{
    return flush(folder, O_RDONLY | O_DIRECTORY);
}

bool copyIntoFile(const QString &from, QFile &to, QString &why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        why = source.errorString();
        return false;
    }
    // QFile words a full disk as an unknown error: the system's own answer says what it was.
    const auto failed = [&] {
        why = errno == ENOSPC ? QStringLiteral("il disco è pieno")
                              : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty())
        if (to.write(block) != block.size())
            return failed();
    if (source.error() != QFileDevice::NoError) {
        why = source.errorString();
        return false;
    }
    if (!to.flush() || ::fsync(to.handle()) != 0)
        return failed();
    return true;
}

// Renames from to to; fresh never replaces a file already there (false, errno EEXIST).
bool renameFile(const QString &from, const QString &to, bool fresh)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!fresh)
        return std::rename(source.constData(), target.constData()) == 0;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a hard link fails the same way.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(source.constData(), target.constData()) == 0;
}

} // namespace desk::store
