#include "HelpWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages live in a static library: its resources are registered by hand, once.
static void registerHelpPages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(deskhelp);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace desk::platform {

namespace {

const auto TitlePrefix = QStringLiteral("Guida in linea - ");

} // namespace

QUrl HelpWindow::topicPage(int topic)
{
    return namedPage(QStringLiteral("%1.html").arg(topic));
}

QUrl HelpWindow::namedPage(const QString &page)
{
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

bool HelpWindow::hasTopic(int topic)
{
    registerHelpPages();
    return QFile::exists(QStringLiteral(":/help/%1.html").arg(topic));
}

HelpWindow *HelpWindow::showTopic(int topic, QWidget *owner)
{
    return showPage(QStringLiteral("%1.html").arg(topic), owner);
}

HelpWindow *HelpWindow::showPage(const QString &page, QWidget *owner)
{
    registerHelpPages();
    QWidget *window = owner ? owner->window() : nullptr;
    HelpWindow *help =
        window ? window->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help)
        help = new HelpWindow(window);
    help->load(namedPage(page));
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // The help never keeps a program running once its main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!owner)
        setAttribute(Qt::WA_DeleteOnClose);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(TitlePrefix + m_browser->documentTitle()); });
    resize(720, 560);
}

void HelpWindow::load(const QUrl &page)
{
    m_browser->setSource(page);
    m_browser->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace desk::platform
