/*
 * Keeps programs and a restore apart with flock() on a file beside the database. share() and
 * takeAlone() look up the process's lock in a map under one mutex, open the lock file if there is
 * none, and ask for the lock without waiting. The map holds weak pointers, so callers own the
 * lock: when the last Hold goes, the descriptor closes and the lock goes with it.
 */
#include "BooksInUse.h"

#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace desk::store {

struct BooksInUse::Lock
{
    int fd = -1;
    ~Lock()
    {
        if (fd >= 0)
            ::close(fd); // releases the lock
    }
};

namespace {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The lock this process holds on each lock file, while anything of the process holds it.
std::map<QString, std::weak_ptr<BooksInUse::Lock>> &held()
{
    static std::map<QString, std::weak_ptr<BooksInUse::Lock>> locks;
    return locks;
}

int openLockFile(const QString &file)
{
    // O_CLOEXEC keeps the descriptor from programs this process starts, which could otherwise go
    // on holding the lock after it.
    return ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
}

} // namespace

QString BooksInUse::lockFile(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".in-uso"));
}

BooksInUse::Hold BooksInUse::share(const QString &databaseFile)
{
    const QString file = lockFile(databaseFile);
    // The mutex covers lookup, open and flock() together: two descriptors opened separately by one
    // process would count as rivals, and one could not be locked alone while the other shares.
    const std::lock_guard guard(registryMutex());
    if (Hold lock = held()[file].lock())
        return lock;
    auto lock = std::make_shared<Lock>();
    lock->fd = openLockFile(file);
    // Not entered in the map, so the next call tries to open the file again.
    if (lock->fd < 0)
        return lock;
    if (::flock(lock->fd, LOCK_SH | LOCK_NB) != 0)
        throw StoreError(QStringLiteral("L'archivio %1 è in ripristino da parte "
                                        "dell'amministratore: riprovare tra qualche minuto.")
                             .arg(QFileInfo(databaseFile).completeBaseName()),
                         StoreError::Kind::RecordLocked);
    held()[file] = lock;
    return lock;
}

BooksInUse::Hold BooksInUse::takeAlone(const QString &databaseFile)
{
    const QString file = lockFile(databaseFile);
    const QString books = QFileInfo(databaseFile).completeBaseName();
    const std::lock_guard guard(registryMutex());
    // A lock this process already shares is turned into the lone one, if no one else shares it.
    Hold lock = held()[file].lock();
    if (!lock || lock->fd < 0) {
        lock = std::make_shared<Lock>();
        lock->fd = openLockFile(file);
    }
    if (lock->fd < 0)
        throw StoreError(QStringLiteral("Impossibile scrivere nella cartella dell'archivio %1 "
                                        "(%2).")
                             .arg(books, QFileInfo(file).absolutePath()),
                         StoreError::Kind::IoError);
    if (::flock(lock->fd, LOCK_EX | LOCK_NB) != 0)
        throw StoreError(QStringLiteral("Un programma della suite ha aperto l'archivio %1, su "
                                        "questa o su un'altra postazione: chiuderli tutti, menu "
                                        "compreso, e riprovare.")
                             .arg(books),
                         StoreError::Kind::RecordLocked);
    // Nothing turns the lock back to shared: it stays exclusive until the last Hold in this
    // process is gone.
    held()[file] = lock;
    return lock;
}

} // namespace desk::store
