#include "CopyRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace desk::store {

namespace {

QString shown(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The copies of the books a restore takes: the administrator's, the daily ones, those kept by a
// restore.
QFileInfoList copiesIn(const AliasSettings &books)
{
    const QString extension =
        books.driver == Driver::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("dump");
    return QDir(books.backupFolder)
        .entryInfoList({books.name + QStringLiteral("-*.") + extension}, QDir::Files, QDir::Time);
}

} // namespace

CopyRecord::CopyRecord(const AliasSettings &books) : m_books(books) {}

QString CopyRecord::file() const
{
    const QString folder = m_books.driver == Driver::Sqlite
                               ? m_books.path
                               : QFileInfo(AliasSettings::aliasFile()).absolutePath();
    return QDir(folder).filePath(m_books.name + QStringLiteral(".copie.ini"));
}

CopyRecord::State CopyRecord::read() const
{
    const QSettings ini(file(), QSettings::IniFormat);
    State state;
    state.copyFailedAt = ini.value(QStringLiteral("copia/fallita")).toDateTime();
    state.copyFailure = ini.value(QStringLiteral("copia/motivo")).toString();
    state.verifiedAt = ini.value(QStringLiteral("verifica/data")).toDateTime();
    state.verifiedCopy = ini.value(QStringLiteral("verifica/copia")).toString();
    state.verifiedCopyTime = ini.value(QStringLiteral("verifica/presa")).toDateTime();
    state.restores =
        ini.value(QStringLiteral("verifica/esito")).toString() == QLatin1String("si ripristina");
    state.verifyFailure = ini.value(QStringLiteral("verifica/motivo")).toString();
    return state;
}

void CopyRecord::copyTaken()
{
    QSettings ini(file(), QSettings::IniFormat);
    ini.remove(QStringLiteral("copia"));
}

void CopyRecord::copyFailed(const QString &why)
{
    QSettings ini(file(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("copia/fallita"), QDateTime::currentDateTime());
    ini.setValue(QStringLiteral("copia/motivo"), why);
}

void CopyRecord::verified(const QString &copy, const QDateTime &copyTime, bool restores,
                          const QString &why)
{
    QSettings ini(file(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("verifica/data"), QDateTime::currentDateTime());
    ini.setValue(QStringLiteral("verifica/copia"), copy);
    ini.setValue(QStringLiteral("verifica/presa"), copyTime);
    ini.setValue(QStringLiteral("verifica/esito"),
                 restores ? QStringLiteral("si ripristina") : QStringLiteral("non si ripristina"));
    ini.setValue(QStringLiteral("verifica/motivo"), why);
}

QString CopyRecord::latestCopy(const AliasSettings &books)
{
    const QFileInfoList copies = copiesIn(books);
    return copies.isEmpty() ? QString() : copies.first().filePath();
}

bool CopyRecord::latestUnverified() const
{
    const State state = read();
    const QString latest = latestCopy(m_books);
    if (latest.isEmpty())
        return false;
    const QFileInfo info(latest);
    return !state.verifiedAt.isValid() || state.verifiedCopy != info.fileName() ||
           state.verifiedCopyTime != info.lastModified();
}

QString CopyRecord::statusLine() const
{
    const State state = read();
    if (state.copyFailedAt.isValid())
        return QStringLiteral("Attenzione: la copia giornaliera del %1 non è riuscita: %2")
            .arg(shown(state.copyFailedAt), state.copyFailure);
    if (state.verifiedAt.isValid() && !state.restores)
        return QStringLiteral("Attenzione: l'ultima copia non si ripristina (verificata il %1): "
                              "%2")
            .arg(shown(state.verifiedAt), state.verifyFailure);
    if (!state.verifiedAt.isValid() || latestUnverified())
        return QStringLiteral("Attenzione: l'ultima copia non è stata verificata");
    return QStringLiteral("Ultima copia verificata: %1").arg(shown(state.verifiedAt));
}

} // namespace desk::store
