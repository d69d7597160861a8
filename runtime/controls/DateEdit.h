#pragma once

#include "DbEdit.h"

#include <QDate>

namespace desk::controls {

// A date box, plain or bound to a date field, showing day, month and four-digit year with the
// locale's separator. A screen that completes what the operator typed itself (completeDate in its
// exit handler) marks the box so and puts the result back with setDate; until then a partial text
// stays in the box as typed and the field keeps its date. In any other box a text that is not a
// whole date is refused like any text a number or date field cannot take.
class DateEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The date shown; invalid while the text is not a whole date.
    QDate date() const;
    // Shows the date; a bound box writes it into its field. An invalid date empties both.
    void setDate(const QDate &date);

    // A small button that opens a calendar to pick the date from.
    void setCalendarButton(bool shown);

    void setCompletedByScreen(bool completed) { m_completedByScreen = completed; }

protected:
    bool writeField(const QString &text) override;

private:
    void openCalendar();

    QAction *m_calendarAction = nullptr;
    bool m_completedByScreen = false;
};

} // namespace desk::controls
