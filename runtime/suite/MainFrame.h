#pragma once

#include "AgencyHeader.h"
#include "Programs.h"

#include <QMainWindow>

class QTimer;

namespace desk::suite {

class StatusBar;

// The frame shared by the main screens: the agency header read at creation, the status bar with
// agency name, cash desk, clock and help panel (F1 opens the help too), the window placed at the
// top left corner, and the caption carrying the program's version whenever the window is
// activated. A screen puts its controls on body().
class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainFrame(const ProgramInfo &program, QWidget *parent = nullptr);

    const AgencyHeader &agency() const { return m_agency; }
    QWidget *body() const { return m_body; }
    StatusBar *deskStatusBar() const { return m_statusBar; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_caption;
    int m_helpTopic;
    AgencyHeader m_agency;
    QWidget *m_body;
    StatusBar *m_statusBar;
    QTimer *m_clock;
};

} // namespace desk::suite
