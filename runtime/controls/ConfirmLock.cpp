#include "ConfirmLock.h"

#include <QKeyEvent>
#include <QPalette>

namespace desk::controls {

namespace {

// A disabled widget paints with its palette's disabled colours: they are made the active ones.
// While the widget is enabled they are never used, so they need no restoring.
void keepColours(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, colorRole, palette.color(QPalette::Active, colorRole));
    }
    widget->setPalette(palette);
}

} // namespace

bool ConfirmLock::holdsFocus(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

void ConfirmLock::setAreas(const QList<QWidget *> &areas)
{
    m_areas.clear();
    for (QWidget *area : areas)
        m_areas.append(area);
}

void ConfirmLock::engage()
{
    for (QWidget *area : std::as_const(m_areas)) {
        if (!area)
            continue;
        keepColours(area);
        for (QWidget *inside : area->findChildren<QWidget *>())
            keepColours(inside);
        area->setEnabled(false);
    }
}

void ConfirmLock::release()
{
    for (QWidget *area : std::as_const(m_areas))
        if (area)
            area->setEnabled(true);
}

} // namespace desk::controls
