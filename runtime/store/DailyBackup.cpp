#include "DailyBackup.h"

#include "BooksBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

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

bool DailyBackup::takeFor(const QDate &day) const
{
    const QString file = fileOf(day);
    if (QFileInfo::exists(file))
        return false;
    const BooksBackup backup(m_books);
    backup.makeFolder();
    // Two programs started together: one copies, the other leaves it to it.
    QLockFile copying(
        QDir(m_books.backupFolder).filePath(QStringLiteral(".copia-giornaliera.lock")));
    if (!copying.tryLock(0) || QFileInfo::exists(file))
        return false;
    backup.writeTo(file);
    dropOldest();
    return true;
}

void DailyBackup::dropOldest() const
{
    const QRegularExpression daily(QStringLiteral("^%1-\\d{4}-\\d\\d-\\d\\d\\.sqlite$")
                                       .arg(QRegularExpression::escape(m_books.name)));
    QStringList copies;
    const QDir folder(m_books.backupFolder);
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        if (daily.match(name).hasMatch())
            copies << name;
    // The names sort by their day.
    for (qsizetype i = 0; i + Kept < copies.size(); ++i)
        QFile::remove(folder.filePath(copies[i]));
}

} // namespace desk::store
