#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace desk::test {

// Reading back what a posting wrote, straight from the engine.

// Rows of a table (of either alias), optionally of one registration number.
int countRows(const QString &table, int number = -1);
// A field of the first row (in insertion order) of one registration, with an optional extra
// condition ("ColonnaUscita <> 0").
QVariant firstValue(const QString &table, const QString &field, int number,
                    const QString &where = QString());
// The registration counter of cash desk 1.
int deskOneCounter();

} // namespace desk::test

namespace desk::test {

// The desk's working date set to another day while it lives, then put back: a posting takes the
// working date it finds under the lock, so a registration of another day is posted inside one.
class WorkingDayAs
{
public:
    WorkingDayAs(int desk, const QDate &day);
    ~WorkingDayAs();
    WorkingDayAs(const WorkingDayAs &) = delete;
    WorkingDayAs &operator=(const WorkingDayAs &) = delete;

private:
    int m_desk;
    QDate m_kept;
};

} // namespace desk::test
