#pragma once

#include "DbEdit.h"

#include <QDate>

namespace desk::controls {

// A date box, plain or bound to a date field, showing day, month and four-digit year with the
// locale's separator. The screens complete what the operator typed themselves (CompleteDate in
// their exit handler) and put the result back with setDate; until then a partial text stays in
// the box as typed and the field keeps its date.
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

protected:
    bool writeField(const QString &text) override;

private:
    void openCalendar();

    QAction *m_calendarAction = nullptr;
};

} // namespace desk::controls
