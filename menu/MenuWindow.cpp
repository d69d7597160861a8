#include "MenuWindow.h"

#include "runtime/frame/BackgroundDailyBackup.h"
#include "runtime/frame/FirstPaint.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/frame/StartGuard.h"
#include "runtime/platform/HelpOpener.h"
#include "runtime/store/CopyRecord.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/AgencyHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace desk::menu {

MenuWindow::MenuWindow(const QString &programDir, Launcher launch, QWidget *parent)
    : QWidget(parent),
      m_programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir),
      m_launch(std::move(launch))
{
    setWindowTitle(QString::fromUtf8(frame::MenuTitle));
    setMinimumWidth(420); // the title stays readable in the window's frame
    auto *layout = new QVBoxLayout(this);
    m_agency = new QLabel(this);
    m_agency->setObjectName(QStringLiteral("LbAgenzia"));
    // A reason the books cannot be reached may be long: it wraps instead of widening the menu.
    m_agency->setWordWrap(true);
    m_desk = new QLabel(this);
    m_desk->setObjectName(QStringLiteral("LbCassa"));
    layout->addWidget(m_agency);
    layout->addWidget(m_desk);
    layout->addWidget(new QLabel(QStringLiteral("Programmi di cassa"), this));
    int key = Qt::Key_1;
    for (const suite::ProgramInfo &program : suite::SuitePrograms) {
        const QString number = QString::number(key - Qt::Key_1 + 1);
        auto *button = new QPushButton(
            number + QStringLiteral(" - ") + QString::fromUtf8(program.caption), this);
        button->setObjectName(QString::fromUtf8(program.name));
        button->setEnabled(!programPath(program).isEmpty());
        connect(button, &QPushButton::clicked, this, [this, program] { start(program); });
        auto *shortcut = new QShortcut(QKeySequence(key++), this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        layout->addWidget(button);
    }
    auto *quit = new QPushButton(QStringLiteral("&Uscita"), this);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(quit);
    m_copies = new QLabel(this);
    m_copies->setObjectName(QStringLiteral("LbCopie"));
    m_copies->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_copies->setWordWrap(true);
    layout->addWidget(m_copies);
    platform::addHelpKey(this, QStringLiteral("menu.html"));
    showAgency();
}

MenuWindow::~MenuWindow() = default;

void MenuWindow::keepDailyCopy()
{
    m_firstPaint = std::make_unique<frame::AfterFirstPaint>(this, [this] {
        m_painted = true;
        takeDailyCopy();
    });
}

void MenuWindow::takeDailyCopy()
{
    if (!m_painted || (m_dailyBackup && m_dailyBackup->copying()))
        return;
    try {
        const store::DailyBackup daily(store::AliasSettings::read(store::FondoDat));
        if (!daily.applies() || QFileInfo::exists(daily.fileOf(QDate::currentDate())))
            return;
        m_dailyBackup.reset(); // a verification still at work was of another copy
        const QPointer<MenuWindow> menu = this;
        const auto showCopies = [menu] {
            if (menu)
                menu->showCopies();
        };
        m_dailyBackup = std::make_unique<frame::BackgroundDailyBackup>(
            [showCopies](const QString &) { showCopies(); }, showCopies);
    } catch (const store::StoreError &) {
        // No books yet: the agency line already says what to do.
    }
}

QString MenuWindow::programPath(const suite::ProgramInfo &program) const
{
    const QDir here(m_programDir);
    const QString name = QString::fromUtf8(program.name);
    return QStandardPaths::findExecutable(
        name, {here.path(), here.filePath(QStringLiteral("../apps/") + name)});
}

bool MenuWindow::startDetached(const QString &path)
{
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

void MenuWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Back from a program or from the administrator: the working date may have moved on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        showAgency();
        takeDailyCopy();
    }
}

namespace {

// Whether the books the error came from are not made yet: no alias file, no SQLite file, or no
// tables in them.
bool booksAbsent(const store::StoreError &error)
{
    if (error.kind() == store::StoreError::Kind::TableMissing)
        return true;
    try {
        const store::AliasSettings books =
            store::AliasSettings::read(QString::fromLatin1(store::FondoDat));
        return books.driver == store::Driver::Sqlite && !QFileInfo::exists(books.sqliteFile());
    } catch (const store::StoreError &) {
        return true;
    }
}

} // namespace

void MenuWindow::showAgency()
{
    suite::AgencyHeader header;
    // No books or no tables yet: the menu still opens, and says what to do. Books made without
    // the demo only lack the agency's own record, which the tables program enters. Books the
    // engine cannot reach are named with the reason.
    QString missing = QStringLiteral("Agenzia non configurata: inserire l'intestazione "
                                     "dell'agenzia in \"6 - Archivi di Cassa\" (F2)");
    try {
        header = suite::AgencyHeader::read();
    } catch (const store::StoreError &e) {
        missing = booksAbsent(e)
                      ? QStringLiteral("Agenzia non configurata: eseguire \"deskadmin setup\"")
                      : QStringLiteral("Archivio dell'agenzia non raggiungibile: ") + e.message();
    }
    m_agency->setText(header.found ? header.agencyName : missing);
    m_desk->setText(header.deskRefusal.isEmpty() ? header.deskText : header.deskRefusal);
    showCopies();
}

// A warning stays until what it warns of is over: read afresh each time the menu is back.
void MenuWindow::showCopies()
{
    QString line;
    try {
        line = store::CopyRecord(store::AliasSettings::read(QString::fromLatin1(store::FondoDat)))
                   .statusLine();
    } catch (const store::StoreError &) {
        // No alias file yet: the agency line already says what to do.
    }
    m_copies->setText(line);
    m_copies->setStyleSheet(line.startsWith(QLatin1String("Attenzione"))
                                ? QStringLiteral("color: maroon; font-weight: bold;")
                                : QString());
}

void MenuWindow::start(const suite::ProgramInfo &program)
{
    const QString path = programPath(program);
    if (path.isEmpty() || !m_launch(path))
        frame::showWarning(QStringLiteral("Impossibile avviare il programma '%1'.")
                               .arg(QString::fromUtf8(program.caption)));
}

} // namespace desk::menu
