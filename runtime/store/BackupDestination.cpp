#include "BackupDestination.h"

#include "DiskSync.h"
#include "Scratch.h"
#include "StoreError.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace desk::store {

namespace {

const QString Encrypted = QStringLiteral(".age");

// A file holding a secret: a regular file that no one but its owner may read or write.
void checkOwnerOnly(const QString &file, const QString &what)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        throw StoreError(QStringLiteral("%1 %2 non si può leggere (%3).")
                             .arg(what, file, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(info.st_mode))
        throw StoreError(QStringLiteral("%1 %2 non è un file normale.").arg(what, file));
    if ((info.st_mode & 077) != 0)
        throw StoreError(QStringLiteral("%1 %2 può essere letto da altri utenti: renderlo "
                                        "leggibile solo dal suo proprietario (chmod 600 %2).")
                             .arg(what, file));
}

// restic's time of a snapshot (RFC 3339 with nanoseconds) to the millisecond.
QDateTime snapshotTime(const QString &text)
{
    QString trimmed = text;
    trimmed.replace(QRegularExpression(QStringLiteral("(\\.\\d{3})\\d+")), QStringLiteral("\\1"));
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs).toLocalTime();
}

} // namespace

BackupDestination::BackupDestination(const AliasSettings &books, const QString &where)
    : m_books(books), m_where(where)
{
    if (where.startsWith(QLatin1String("restic:")))
        m_repository = where.mid(7);
    else if (where.startsWith(QLatin1String("sftp:")))
        m_repository = where;
}

bool BackupDestination::readable() const
{
    return isRepository() || m_books.backupRecipient.isEmpty() ||
           !m_books.backupIdentityFile.isEmpty();
}

QString BackupDestination::copyName() const
{
    return QStringLiteral("/%1.%2").arg(m_books.name, m_books.driver == Driver::Sqlite
                                                          ? QStringLiteral("sqlite")
                                                          : QStringLiteral("dump"));
}

QProcessEnvironment BackupDestination::resticEnvironment() const
{
    if (m_books.backupPasswordWritten)
        throw StoreError(QStringLiteral("la password del repository non va scritta nel file "
                                        "degli alias (BACKUP_PASSWORD): metterla in un file "
                                        "leggibile solo dal suo proprietario e indicarlo con "
                                        "BACKUP_PASSWORD_FILE."));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The file is the only way the password reaches restic.
    environment.remove(QStringLiteral("RESTIC_PASSWORD"));
    environment.remove(QStringLiteral("RESTIC_PASSWORD_COMMAND"));
    const QString file = m_books.backupPasswordFile.isEmpty()
                             ? environment.value(QStringLiteral("RESTIC_PASSWORD_FILE"))
                             : m_books.backupPasswordFile;
    if (file.isEmpty())
        throw StoreError(QStringLiteral("manca la password del repository %1: indicare il file "
                                        "che la contiene con BACKUP_PASSWORD_FILE nel file "
                                        "degli alias (o RESTIC_PASSWORD_FILE).")
                             .arg(m_repository));
    checkOwnerOnly(file, QStringLiteral("Il file della password"));
    environment.insert(QStringLiteral("RESTIC_PASSWORD_FILE"), file);
    return environment;
}

QString BackupDestination::send(const QString &file, const QString &name) const
{
    if (isRepository()) {
        ToolRun restic{QStringLiteral("restic"),
                       QStringLiteral("restic"),
                       {QStringLiteral("--repo"), m_repository, QStringLiteral("--quiet"),
                        QStringLiteral("backup"), QStringLiteral("--stdin"),
                        QStringLiteral("--stdin-filename"), copyName().mid(1),
                        QStringLiteral("--tag"), name}};
        restic.input = file;
        restic.environment = resticEnvironment();
        runTool(restic);
        return QStringLiteral("il repository restic %1 (%2)").arg(m_repository, name);
    }
    if (!QFileInfo(m_where).isDir())
        throw StoreError(
            QStringLiteral("la cartella %1 non esiste o il disco non è collegato.").arg(m_where));
    const bool encrypted = !m_books.backupRecipient.isEmpty();
    const QString target = QDir(m_where).filePath(name + (encrypted ? Encrypted : QString()));
    QTemporaryFile temporary(partialFileTemplate(target));
    if (!temporary.open())
        throw StoreError(QStringLiteral("impossibile scrivere nella cartella %1 (%2).")
                             .arg(m_where, temporary.errorString()));
    if (encrypted) {
        temporary.close();
        // The recipient is a public key: it may be an argument.
        runTool(
            {QStringLiteral("age"),
             QStringLiteral("age"),
             {QStringLiteral("--encrypt"), QStringLiteral("--recipient"), m_books.backupRecipient,
              QStringLiteral("--output"), temporary.fileName(), file}});
    } else {
        QString why;
        if (!copyIntoFile(file, temporary, why))
            throw StoreError(
                QStringLiteral("copia nella cartella %1 non riuscita: %2.").arg(m_where, why));
        temporary.close();
    }
    if (!flushFileToDisk(temporary.fileName()))
        throw StoreError(QStringLiteral("il disco non ha confermato la scrittura della copia."));
    // Never over a copy already there, one taken in the same second included: the next free
    // name, numbered as the copies beside the books are.
    QString placed = target;
    for (int sequence = 2; !renameFile(temporary.fileName(), placed, true); ++sequence) {
        if (errno != EEXIST)
            throw StoreError(QStringLiteral("impossibile dare alla copia il nome %1 (%2).")
                                 .arg(placed, QString::fromLocal8Bit(std::strerror(errno))));
        const int dot = name.contains(QLatin1Char('.')) ? int(name.lastIndexOf(QLatin1Char('.')))
                                                        : int(name.size());
        placed =
            QDir(m_where).filePath(name.left(dot) + QLatin1Char('-') + QString::number(sequence) +
                                   name.mid(dot) + (encrypted ? Encrypted : QString()));
    }
    temporary.setAutoRemove(false);
    flushFolderToDisk(m_where);
    return placed;
}

QString BackupDestination::latestInFolder() const
{
    const QString extension = copyName().section(QLatin1Char('.'), -1);
    const QFileInfoList copies = QDir(m_where).entryInfoList(
        {QStringLiteral("%1-*.%2").arg(m_books.name, extension),
         QStringLiteral("%1-*.%2%3").arg(m_books.name, extension, Encrypted)},
        QDir::Files, QDir::Time);
    return copies.isEmpty() ? QString() : copies.first().filePath();
}

QString BackupDestination::fetch(const QString &copy, const QString &folder, QDateTime *taken) const
{
    if (isRepository()) {
        const QProcessEnvironment environment = resticEnvironment();
        const QString snapshot = copy.isEmpty() ? QStringLiteral("latest") : copy;
        QStringList which{snapshot};
        if (copy.isEmpty())
            which = QStringList{QStringLiteral("--latest"), QStringLiteral("1"),
                                QStringLiteral("--path"), copyName()};
        ToolRun list{QStringLiteral("restic"), QStringLiteral("restic"),
                     QStringList{QStringLiteral("--repo"), m_repository,
                                 QStringLiteral("snapshots"), QStringLiteral("--json")} +
                         which};
        list.environment = environment;
        const QJsonArray snapshots = QJsonDocument::fromJson(runTool(list)).array();
        if (snapshots.isEmpty())
            throw StoreError(QStringLiteral("nel repository %1 non c'è la copia %2.")
                                 .arg(m_repository, snapshot));
        *taken = snapshotTime(snapshots.last().toObject().value(QLatin1String("time")).toString());
        QStringList args{QStringLiteral("--repo"), m_repository, QStringLiteral("dump")};
        if (copy.isEmpty())
            args << QStringLiteral("--path") << copyName();
        args << snapshot << copyName();
        const QString local = QDir(folder).filePath(copyName().mid(1));
        ToolRun dump{QStringLiteral("restic"), QStringLiteral("restic"), args};
        dump.output = local;
        dump.environment = environment;
        runTool(dump);
        return local;
    }
    const QString file = copy.isEmpty() ? latestInFolder() : QDir(m_where).filePath(copy);
    if (file.isEmpty())
        throw StoreError(QStringLiteral("nella cartella %1 non c'è nessuna copia dell'archivio "
                                        "%2.")
                             .arg(m_where, m_books.name));
    if (!QFileInfo(file).isFile())
        throw StoreError(QStringLiteral("la copia %1 non esiste.").arg(file));
    *taken = QFileInfo(file).lastModified();
    if (!file.endsWith(Encrypted))
        return file;
    if (m_books.backupIdentityFile.isEmpty())
        throw StoreError(QStringLiteral("la copia %1 è cifrata: indicare il file della chiave "
                                        "privata con BACKUP_IDENTITY_FILE nel file degli alias.")
                             .arg(file));
    checkOwnerOnly(m_books.backupIdentityFile, QStringLiteral("Il file della chiave privata"));
    const QString local =
        QDir(folder).filePath(QFileInfo(file).fileName().chopped(Encrypted.size()));
    runTool({QStringLiteral("age"),
             QStringLiteral("age"),
             {QStringLiteral("--decrypt"), QStringLiteral("--identity"), m_books.backupIdentityFile,
              QStringLiteral("--output"), local, file}});
    return local;
}

} // namespace desk::store
