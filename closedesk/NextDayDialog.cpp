/*
 * Asks for a desk's next working date, proposing the day after the current one. Enter in the date
 * box runs confirm, which completes a partial date if needed, stores the result in m_date and only
 * then accepts, so date() is ready when the caller reads it.
 */
#include "NextDayDialog.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/store/Formats.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace desk::closedesk {

using controls::KeyFilter;

NextDayDialog::NextDayDialog(int desk, const QDate &workingDate, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Giorno successivo"));
    setObjectName(QStringLiteral("NextDayDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Cassa %1: giornata di lavoro del %2.")
                       .arg(QString::number(desk), store::formatShortDate(workingDate)),
                   this));
    auto *row = new QHBoxLayout;
    nextDateBox = new controls::DateEdit(this);
    nextDateBox->setObjectName(QStringLiteral("nextDateBox"));
    nextDateBox->setFixedWidth(110);
    nextDateBox->setCompletedByScreen(true);
    // Plain calendar arithmetic: 31 December gives 1 January of the next year, and a Saturday
    // gives the Sunday.
    nextDateBox->setDate(workingDate.addDays(1));
    QLabel *caption = controls::fieldCaption(QStringLiteral("Nuova giornata"), this);
    caption->setBuddy(nextDateBox);
    row->addWidget(caption);
    row->addWidget(nextDateBox);
    row->addStretch();
    layout->addLayout(row);
    auto *legend = new QLabel(QStringLiteral("Invio = Apre la giornata - ESC = Annulla"), this);
    legend->setObjectName(QStringLiteral("lbLegenda"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    layout->addWidget(legend);
    // Return and the keypad's Enter both confirm.
    KeyFilter::install(nextDateBox, [this](QKeyEvent &key) {
        if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
            return false;
        confirm();
        return true;
    });
    nextDateBox->setFocus();
}

// Completion works from the box's text, because a partly typed date has no valid date() to start
// from. A date that is already valid is taken as it is.
void NextDayDialog::confirm()
{
    // A partial date is completed as every date box completes it; an impossible one said so.
    if (!nextDateBox->date().isValid())
        nextDateBox->setDate(frame::completeDate(nextDateBox->text()));
    m_date = nextDateBox->date();
    accept();
}

} // namespace desk::closedesk
