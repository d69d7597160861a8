#include "DefaultAliasFile.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace desk::admin {

QString DefaultAliasFile::dataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("cashdesk"));
}

void DefaultAliasFile::write(const QString &file, const QString &folder)
{
    const QString where = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(where))
        throw store::StoreError(QStringLiteral("Impossibile creare la cartella %1").arg(where));
    // Written aside and renamed, so a program starting meanwhile never reads half a file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw store::StoreError(QStringLiteral("Impossibile scrivere il file degli alias %1: %2")
                                    .arg(file, out.errorString()));
    QTextStream text(&out);
    for (const char *alias : {store::FondoDat, store::FondoDatLocale})
        text << '[' << alias << "]\nDRIVER=sqlite\nPATH=" << folder << '\n';
    text.flush();
    if (!out.commit())
        throw store::StoreError(QStringLiteral("Impossibile scrivere il file degli alias %1: %2")
                                    .arg(file, out.errorString()));
}

} // namespace desk::admin
