#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace desk::frame {

// The status bar of the main screens: four panels side by side (0 agency name, 1 cash desk,
// 2 clock, 3 "Aiuto"), initially 30, 30, 700 and 50 wide. Releasing the left button over the
// help panel asks for help.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 4;
    static constexpr int HelpPanel = 3;

    explicit StatusBar(QWidget *parent = nullptr);

    // How long a notice keeps the clock's place, in seconds of the clock.
    static constexpr int NoticeSeconds = 10;

    QLabel *panel(int index) const;
    // A notice takes the place of panels one to three (agency, desk and clock), so that it reads
    // whole, until the clock has ticked NoticeSeconds past now; then they come back. A notice
    // longer than its room ends in "…" and is whole in its tooltip. An empty text clears it at
    // once.
    void setNotice(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
    QString notice() const;
    // The clock ticked: a notice shown long enough gives the panels back.
    void clockTicked(const QDateTime &now);
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);

signals:
    void helpRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitNotice();

    QLabel *m_panels[PanelCount];
    QLabel *m_notice;
    QString m_noticeText;
    QDateTime m_noticeEnds;
};

} // namespace desk::frame
