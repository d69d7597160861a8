#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>

namespace desk::store {

// What became of the books' copies, in a small file beside the books (FondoDat.copie.ini; for
// books on a server, beside the alias file), so that the menu of every workstation that shares
// the folder says it: the last daily copy that failed, until one is taken again, and the last
// verification of a copy, restored into a scratch place and checked as a restore checks it.
class CopyRecord
{
public:
    struct State
    {
        QDateTime copyFailedAt; // invalid: the last daily copy was taken
        QString copyFailure;
        QDateTime verifiedAt;       // invalid: never verified
        QString verifiedCopy;       // the copy's file name, or where it was taken from
        QDateTime verifiedCopyTime; // when the copy verified was taken
        bool restores = false;
        QString verifyFailure;
    };

    explicit CopyRecord(const AliasSettings &books);

    QString file() const;
    State read() const;
    void copyTaken();
    void copyFailed(const QString &why);
    void verified(const QString &copy, const QDateTime &copyTime, bool restores,
                  const QString &why);

    // The newest copy in the backup folder by the time it was taken (its file's time, never its
    // name); empty when there is none.
    static QString latestCopy(const AliasSettings &books);
    // Whether the latest copy in the backup folder is not the one last verified.
    bool latestUnverified() const;
    // The line for the operator: "Ultima copia verificata: 01/01/2027 18:30", or the warning.
    QString statusLine() const;

private:
    AliasSettings m_books;
};

} // namespace desk::store
