#include "StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace desk::frame {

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

    // Over the agency, the desk and the clock while it stands: the clock's panel alone is too
    // narrow for a file's path beside a window's own width.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("Avviso"));
    m_notice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_notice->setAutoFillBackground(true);
    m_notice->setIndent(4);
    m_notice->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    m_notice->hide();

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

void StatusBar::setNotice(const QString &text, const QDateTime &now)
{
    m_noticeText = text;
    m_noticeEnds = now.addSecs(NoticeSeconds);
    fitNotice();
    m_notice->setVisible(!text.isEmpty());
}

QString StatusBar::notice() const
{
    return m_noticeText;
}

void StatusBar::clockTicked(const QDateTime &now)
{
    if (!m_noticeText.isEmpty() && now >= m_noticeEnds)
        setNotice(QString());
}

void StatusBar::fitNotice()
{
    // From the widths set, valid before the layout has placed the panels side by side.
    const int width = panelWidth(0) + panelWidth(1) + panelWidth(2);
    m_notice->setGeometry(0, 0, width, height());
    m_notice->raise();
    m_notice->ensurePolished();
    const int room = width - 2 * m_notice->frameWidth() - 2 * m_notice->indent();
    const QString shown = m_notice->fontMetrics().elidedText(m_noticeText, Qt::ElideMiddle, room);
    m_notice->setText(shown);
    m_notice->setToolTip(shown == m_noticeText ? QString() : m_noticeText);
}

int StatusBar::panelWidth(int index) const
{
    // The width set, valid before the layout has placed the panels.
    return m_panels[index]->minimumWidth();
}

void StatusBar::setPanelWidth(int index, int width)
{
    m_panels[index]->setFixedWidth(width);
    if (index != HelpPanel)
        fitNotice();
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitNotice();
}

void StatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The panels ignore mouse events, so a release over any of them arrives here.
    if (event->button() == Qt::LeftButton &&
        m_panels[HelpPanel]->geometry().contains(event->position().toPoint()))
        Q_EMIT helpRequested();
}

} // namespace desk::frame
