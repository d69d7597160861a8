#pragma once

#include <QDate>
#include <QDialog>

namespace desk::controls {
class DateEdit;
}

namespace desk::closedesk {

// The date of the desk's next working day, asked before the day moves on: the day after the
// working date proposed, any date typed completed as the date boxes complete it. Enter confirms,
// ESC abandons.
class NextDayDialog : public QDialog
{
    Q_OBJECT
public:
    NextDayDialog(int desk, const QDate &workingDate, QWidget *parent = nullptr);

    // The date confirmed; valid once the dialog is accepted.
    QDate date() const { return m_date; }

private:
    void confirm();

    controls::DateEdit *nextDateBox;
    QDate m_date;
};

} // namespace desk::closedesk
