#pragma once

#include <QString>

#include <stdexcept>

namespace desk::store {

// An error of the table store: table missing, record locked, key violation, unknown field,
// a write the database refused (a check or a trigger), disk full, a read or write failing on the
// disk, the connection lost, or any other failure of the engine. The message is in the
// operator's language.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        Generic,
        TableMissing,
        RecordLocked,
        KeyViolation,
        UnknownField,
        Conversion,
        WriteRefused,
        DiskFull,
        IoError,
        ConnectionLost,
        // The connection went while a commit was under way: the books may hold what it wrote or
        // not. Whoever wrote looks for it once the books are reached again.
        CommitUnknown
    };

    explicit StoreError(const QString &message, Kind kind = Kind::Generic)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

// A commit whose answer was lost, once the books were reached again and found without it.
inline StoreError nothingWrittenError(const QString &alias)
{
    return StoreError(QStringLiteral("Collegamento con l'archivio %1 perso: nulla è stato scritto. "
                                     "Riprovare tra poco.")
                          .arg(alias),
                      StoreError::Kind::ConnectionLost);
}

// Thrown from a beforePost rule to refuse the post without a message: the row stays in edit.
struct SilentAbort
{
};

} // namespace desk::store
