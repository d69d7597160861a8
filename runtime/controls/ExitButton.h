#pragma once

#include <QPushButton>

namespace desk::controls {

// "&Uscita" (Alt+U): closes the window it sits on.
class ExitButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ExitButton(QWidget *parent = nullptr);
};

} // namespace desk::controls
