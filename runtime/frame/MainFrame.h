#pragma once

#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/Programs.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QTimer;

namespace desk::frame {

class AfterFirstPaint;
class StatusBar;

// The frame shared by the main screens: the agency header read at creation, the status bar with
// agency name, cash desk, clock and help panel (F1 opens the help too), the window placed whole,
// title bar included, at the top left corner of the screen's free area, and the caption carrying
// the program's version whenever the window is activated. A screen puts its controls on body().
//
// Leaving the program (the exit button, Alt+U, closing the window) while the screen holds a
// registration not yet registered asks first; the screen tells the frame what counts as typed.
class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainFrame(const suite::ProgramInfo &program, QWidget *parent = nullptr);
    ~MainFrame() override;

    const suite::AgencyHeader &agency() const { return m_agency; }
    QWidget *body() const { return m_body; }
    StatusBar *deskStatusBar() const { return m_statusBar; }

    // Tells the operator something without stopping the work: the text takes the place of the
    // agency, desk and clock in the status bar for a few seconds (StatusBar::setNotice); an
    // empty text clears it.
    void showNotice(const QString &text);
    // Shows the desk's working date again as the agency record holds it now: the day may have
    // moved on since the screen was made.
    void refreshDesk();
    // Whether the screen holds anything typed that leaving would lose.
    void setLeaveCheck(std::function<bool()> anythingTyped);

signals:
    // The window became the active one again (at start, after a modal window, back from another
    // program): what it shows from the shared tables may have changed meanwhile.
    void activated();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void keepOnScreen();

    QString m_caption;
    int m_helpTopic;
    suite::AgencyHeader m_agency;
    QWidget *m_body;
    StatusBar *m_statusBar;
    QTimer *m_clock;
    std::function<bool()> m_anythingTyped;
    std::unique_ptr<AfterFirstPaint> m_placeWhenPainted;
};

} // namespace desk::frame
