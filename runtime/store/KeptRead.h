#pragma once

#include "Database.h"

#include <QString>

#include <optional>

namespace desk::store {

// A value read from the tables of one alias, kept until something is written through its
// connection (a row stored or removed, a table emptied, a transaction rolled back: its
// generation() moves): what a screen shows while the operator types and what the posting then
// composes on come from one read.
template <typename Value> class KeptRead
{
public:
    explicit KeptRead(const QString &alias) : m_alias(alias) {}

    // The value kept, or read again by read() when the tables were written since.
    template <typename Read> const Value &get(Read &&read)
    {
        const quint64 generation = Database::of(m_alias).generation();
        if (!m_value || m_generation != generation) {
            m_value = read();
            m_generation = generation;
        }
        return *m_value;
    }

private:
    QString m_alias;
    std::optional<Value> m_value;
    quint64 m_generation = 0;
};

} // namespace desk::store
