#pragma once

#include <QFrame>

namespace desk::controls {

// A panel that takes the focus, tells when it gets and loses it (so the screen can colour it),
// hands on the keys pressed on it, and takes the focus on a left click. Its on-entry and on-exit
// handlers come from FocusEvents, as for any box.
class FocusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit FocusPanel(QWidget *parent = nullptr);
    ~FocusPanel() override;

signals:
    void focusChanged(bool hasFocus);
    void keyPressed(QKeyEvent *event);
    void clicked();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace desk::controls
