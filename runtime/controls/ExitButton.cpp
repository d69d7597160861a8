#include "ExitButton.h"

namespace desk::controls {

ExitButton::ExitButton(QWidget *parent) : QPushButton(QStringLiteral("&Uscita"), parent)
{
    connect(this, &QPushButton::clicked, this, [this] { window()->close(); });
}

} // namespace desk::controls
