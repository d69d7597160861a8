#include "DailyBackup.h"

#include "BackupDestination.h"
#include "BooksBackup.h"
#include "CopyRecord.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>

namespace desk::store {

DailyBackup::DailyBackup(const AliasSettings &books) : m_books(books) {}

bool DailyBackup::applies() const
{
    return m_books.driver == Driver::Sqlite;
}

QString DailyBackup::fileOf(const QDate &day) const
{
    return QDir(m_books.backupFolder)
        .filePath(QStringLiteral("%1-%2.sqlite")
                      .arg(m_books.name, day.toString(QStringLiteral("yyyy-MM-dd"))));
}

bool DailyBackup::takeFor(const QDate &day, const std::atomic<bool> *stop) const
{
    const QString file = fileOf(day);
    if (QFileInfo::exists(file))
        return false;
    CopyRecord record(m_books);
    try {
        BooksBackup backup(m_books);
        backup.setGentle(stop);
        backup.makeFolder();
        // Two programs started together: one copies, the other leaves it to it.
        QLockFile copying(
            QDir(m_books.backupFolder).filePath(QStringLiteral(".copia-giornaliera.lock")));
        if (!copying.tryLock(0) || QFileInfo::exists(file))
            return false;
        if (!backup.writeTo(file))
            return false;
        dropOldest(file);
        if (!m_books.backupTo.isEmpty()) {
            try {
                BackupDestination(m_books, m_books.backupTo).send(file, QFileInfo(file).fileName());
            } catch (const StoreError &e) {
                throw StoreError(QStringLiteral("Invio della copia a %1 non riuscito: %2")
                                     .arg(m_books.backupTo, e.message()));
            }
        }
    } catch (const StoreError &e) {
        record.copyFailed(e.message().section(QLatin1Char('\n'), 0, 0));
        throw;
    }
    record.copyTaken();
    return true;
}

void DailyBackup::dropOldest(const QString &taken) const
{
    const QRegularExpression daily(QStringLiteral("^%1-\\d{4}-\\d\\d-\\d\\d\\.sqlite$")
                                       .arg(QRegularExpression::escape(m_books.name)));
    QFileInfoList copies;
    const QDir folder(m_books.backupFolder);
    for (const QFileInfo &copy : folder.entryInfoList(QDir::Files))
        if (daily.match(copy.fileName()).hasMatch() &&
            copy.fileName() != QFileInfo(taken).fileName())
            copies << copy;
    // Newest first by the time of taking; the copy just taken is one of the Kept.
    std::sort(copies.begin(), copies.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() != b.lastModified() ? a.lastModified() > b.lastModified()
                                                    : a.fileName() > b.fileName();
    });
    for (qsizetype i = Kept - 1; i < copies.size(); ++i)
        QFile::remove(copies[i].filePath());
}

} // namespace desk::store
