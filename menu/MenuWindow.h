#pragma once

#include "runtime/suite/Programs.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace desk::menu {

// The suite menu: the agency, its cash desk and working date, and one button per program (keys
// 1 to 6 as well), each started as a separate process; its status bar says whether the latest
// copy of the books was proved to restore, or warns. While the menu is open its title tells the
// programs that they run inside the suite.
class MenuWindow : public QWidget
{
    Q_OBJECT
public:
    // Starts the program at a path; false when it could not be started.
    using Launcher = std::function<bool(const QString &path)>;

    // Programs are looked for in programDir (the menu's own folder when empty).
    explicit MenuWindow(const QString &programDir = QString(), Launcher launch = startDetached,
                        QWidget *parent = nullptr);

    // The program's binary in the programs' folder, else in the build tree's apps/<name>/; empty
    // when the program is not there.
    QString programPath(const suite::ProgramInfo &program) const;

    static bool startDetached(const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showAgency();
    void showCopies();
    void start(const suite::ProgramInfo &program);

    QString m_programDir;
    Launcher m_launch;
    QLabel *m_agency;
    QLabel *m_desk;
    QLabel *m_copies;
};

} // namespace desk::menu
