#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace desk::store {

// A filter is data: conditions joined by AND, each value bound as a parameter, so a value
// holding an apostrophe is compared as it stands and never changes the query.
struct Condition
{
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    QString field;
    Op op = Op::Eq;
    QVariant value;
    bool asText =
        false; // compare the field's text form (the account search compares codes as text)
};

using Filter = QList<Condition>;

inline Condition fieldEquals(const QString &field, const QVariant &value)
{
    return {field, Condition::Op::Eq, value, false};
}

inline Condition textAtLeast(const QString &field, const QString &value)
{
    return {field, Condition::Op::Ge, value, true};
}

} // namespace desk::store
