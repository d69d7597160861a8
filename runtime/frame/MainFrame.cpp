#include "MainFrame.h"

#include "FirstPaint.h"
#include "MessageBoxes.h"
#include "ScreenPlace.h"
#include "StatusBar.h"
#include "StatusPanels.h"
#include "runtime/platform/HelpOpener.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace desk::frame {

MainFrame::MainFrame(const suite::ProgramInfo &program, QWidget *parent)
    : QMainWindow(parent), m_caption(QString::fromUtf8(program.caption)),
      m_helpTopic(program.helpTopic), m_agency(suite::AgencyHeader::read())
{
    setWindowTitle(m_caption);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_body = new QWidget(central);
    m_statusBar = new StatusBar(central);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_statusBar);
    setCentralWidget(central);

    connect(m_statusBar, &StatusBar::helpRequested, this,
            [this] { platform::openHelp(m_helpTopic, this); });
    // The operator works without the mouse: F1 opens the same help as the "Aiuto" panel.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { platform::openHelp(m_helpTopic, this); });

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, [this] { updateClockPanel(*m_statusBar); });
    m_clock->start();
}

MainFrame::~MainFrame() = default;

void MainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) // restored by the window system, not shown by the program
        return;
    windowHandle()->setFramePosition(screen()->availableGeometry().topLeft());
    // The frame is known once the window is up, which the first paint tells.
    m_placeWhenPainted = std::make_unique<AfterFirstPaint>(this, [this] { keepOnScreen(); });
    m_statusBar->panel(0)->setText(m_agency.agencyName);
    m_statusBar->panel(1)->setText(m_agency.deskText);
    fitStatusPanels(*m_statusBar);
    updateClockPanel(*m_statusBar); // no empty clock during the first second
}

void MainFrame::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    keepOnScreen();
}

// A window system that learns the frame only once the window is up, or a resize before it did,
// leaves the title bar above the screen's edge: the frame is brought back whole, its top left
// corner first when it cannot all fit.
void MainFrame::keepOnScreen()
{
    const QRect frame = frameGeometry();
    const QPoint inside = keptOnScreen(frame, screen()->availableGeometry());
    if (inside != frame.topLeft())
        move(inside);
}

void MainFrame::showNotice(const QString &text)
{
    m_statusBar->setNotice(text);
}

void MainFrame::refreshDesk()
{
    m_agency.deskText = suite::AgencyHeader::currentDeskText(m_agency.desk);
    m_statusBar->panel(1)->setText(m_agency.deskText);
    fitStatusPanels(*m_statusBar);
}

void MainFrame::setLeaveCheck(std::function<bool()> anythingTyped)
{
    m_anythingTyped = std::move(anythingTyped);
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    // Refused until the answer is known: a check that fails on an error keeps the program open.
    event->ignore();
    if (m_anythingTyped && m_anythingTyped() &&
        !askConfirmation(
            QStringLiteral("La registrazione in corso non è stata registrata: uscire comunque?")))
        return;
    event->accept();
}

void MainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    const QString version = QCoreApplication::applicationVersion();
    setWindowTitle(version.isEmpty()
                       ? m_caption
                       : m_caption + QStringLiteral(" (Vers. ") + version + QLatin1Char(')'));
    Q_EMIT activated();
}

} // namespace desk::frame
