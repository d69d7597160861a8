#include "DateEdit.h"

#include "runtime/store/Formats.h"
#include "runtime/store/StoreError.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

namespace desk::controls {

DateEdit::DateEdit(QWidget *parent) : DbEdit(parent) {}

QDate DateEdit::date() const
{
    return store::parseShortDate(text());
}

void DateEdit::setDate(const QDate &date)
{
    if (table()) {
        if (!table()->isEditing())
            table()->edit();
        field().setValue(date.isValid() ? QVariant(date) : QVariant());
    }
    // Shown even when the field held this date already (the box may hold a partial text).
    setText(store::formatShortDate(date));
    if (isEntered())
        selectAll();
}

bool DateEdit::writeField(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        field().clear();
        return true;
    }
    const QDate typed = store::parseShortDate(text);
    if (!typed.isValid() && m_completedByScreen)
        return false;
    if (!typed.isValid())
        throw store::StoreError(QStringLiteral("'%1' non è una data valida").arg(text.trimmed()),
                                store::StoreError::Kind::Conversion);
    field().setValue(typed);
    return true;
}

void DateEdit::setCalendarButton(bool shown)
{
    if (shown == (m_calendarAction != nullptr))
        return;
    if (!shown) {
        delete m_calendarAction;
        m_calendarAction = nullptr;
        return;
    }
    m_calendarAction =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(m_calendarAction, &QAction::triggered, this, &DateEdit::openCalendar);
}

void DateEdit::openCalendar()
{
    if (isReadOnly())
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    if (date().isValid())
        calendar->setSelectedDate(date());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &picked) {
        calendar->close();
        setDate(picked);
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

} // namespace desk::controls
