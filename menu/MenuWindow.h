#pragma once

#include "runtime/suite/Programs.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace desk::frame {
class AfterFirstPaint;
class BackgroundDailyBackup;
} // namespace desk::frame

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
    ~MenuWindow() override;

    // The menu stays open all day, beside every program: it takes the day's copy of the books
    // once it has painted, and again whenever it is back in front without it (a program closed
    // during the copy stopped it, or the day moved on). Closing the menu stops a copy under way.
    void keepDailyCopy();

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
    void takeDailyCopy();

    QString m_programDir;
    Launcher m_launch;
    QLabel *m_agency;
    QLabel *m_desk;
    QLabel *m_copies;
    std::unique_ptr<frame::AfterFirstPaint> m_firstPaint;
    std::unique_ptr<frame::BackgroundDailyBackup> m_dailyBackup;
    bool m_painted = false; // known only once the daily copy is kept
};

} // namespace desk::menu
