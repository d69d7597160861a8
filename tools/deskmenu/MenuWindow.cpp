/*
 * Shows the suite's programs as buttons and starts each one as a process of its own, which keeps
 * running after the menu closes. The program's path is looked up once to enable its button and
 * again at the click.
 */
#include "MenuWindow.h"

#include "runtime/suite/MessageBoxes.h"
#include "runtime/suite/StartGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace desk::menu {

MenuWindow::MenuWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QString::fromUtf8(suite::MenuTitle));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Programmi di cassa"), this));
    for (const suite::ProgramInfo &program : suite::SuitePrograms) {
        auto *button = new QPushButton(QString::fromUtf8(program.caption), this);
        // Decided when the window is built; a program added later needs the menu reopened.
        button->setEnabled(!programPath(program).isEmpty());
        connect(button, &QPushButton::clicked, this, [this, program] { start(program); });
        layout->addWidget(button);
    }
    auto *quit = new QPushButton(QStringLiteral("&Uscita"), this);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(quit);
}

QString MenuWindow::programPath(const suite::ProgramInfo &program)
{
    const QDir here(QCoreApplication::applicationDirPath());
    const QString name = QString::fromUtf8(program.name);
    // With folders given explicitly, PATH is not searched, so a program of the same name installed
    // elsewhere is not picked up.
    return QStandardPaths::findExecutable(
        name, {here.path(), here.filePath(QStringLiteral("../apps/") + name)});
}

void MenuWindow::start(const suite::ProgramInfo &program)
{
    const QString path = programPath(program);
    // The file may have gone since the button was enabled, so an empty path is handled too. The
    // program's own folder becomes its working directory.
    if (path.isEmpty() || !QProcess::startDetached(path, {}, QFileInfo(path).absolutePath()))
        suite::ShowWarning(QStringLiteral("Impossibile avviare il programma '%1'.")
                               .arg(QString::fromUtf8(program.caption)));
}

} // namespace desk::menu
