#include "DiskSync.h"

#include <QFile>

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

bool copyIntoFile(const QString &from, QFile &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty())
        if (to.write(block) != block.size())
            return false;
    return source.error() == QFileDevice::NoError && to.flush() && ::fsync(to.handle()) == 0;
}

} // namespace desk::store
