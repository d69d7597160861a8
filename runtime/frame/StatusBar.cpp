#include "StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace desk::suite {

StatusBar::StatusBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    constexpr int initialWidths[PanelCount] = {30, 30, 700, 50};
    for (int i = 0; i < PanelCount; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setFixedWidth(initialWidths[i]);
        layout->addWidget(m_panels[i]);
    }
    layout->addStretch();

    // The clock leaves most of its panel free: notices go there, where the operator's eye is.
    auto *clockArea = new QHBoxLayout(m_panels[2]);
    clockArea->setContentsMargins(0, 0, 4, 0);
    clockArea->addStretch();
    m_notice = new QLabel(m_panels[2]);
    m_notice->setObjectName(QStringLiteral("Avviso"));
    m_notice->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    clockArea->addWidget(m_notice);

    QLabel *help = m_panels[HelpPanel];
    help->setText(QStringLiteral("Aiuto"));
    help->setAlignment(Qt::AlignCenter);
    help->setFrameStyle(QFrame::Panel | QFrame::Raised);
    help->setCursor(Qt::WhatsThisCursor);
}

QLabel *StatusBar::panel(int index) const
{
    return m_panels[index];
}

void StatusBar::setNotice(const QString &text)
{
    m_notice->setText(text);
}

QString StatusBar::notice() const
{
    return m_notice->text();
}

int StatusBar::panelWidth(int index) const
{
    // The width set, valid before the layout has placed the panels.
    return m_panels[index]->minimumWidth();
}

void StatusBar::setPanelWidth(int index, int width)
{
    m_panels[index]->setFixedWidth(width);
}

void StatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The panels ignore mouse events, so a release over any of them arrives here.
    if (event->button() == Qt::LeftButton &&
        m_panels[HelpPanel]->geometry().contains(event->position().toPoint()))
        Q_EMIT helpRequested();
}

} // namespace desk::suite
