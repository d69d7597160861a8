#pragma once

#include <QWidget>

class QLabel;

namespace desk::suite {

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

    QLabel *panel(int index) const;
    // A notice beside the clock, at the right end of panel three; an empty text clears it.
    void setNotice(const QString &text);
    QString notice() const;
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);

signals:
    void helpRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_panels[PanelCount];
    QLabel *m_notice;
};

} // namespace desk::suite
