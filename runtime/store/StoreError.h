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
        ConnectionLost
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

// Thrown from a beforePost rule to refuse the post without a message: the row stays in edit.
struct SilentAbort
{
};

} // namespace desk::store
