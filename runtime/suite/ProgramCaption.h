#pragma once

#include <QString>

namespace desk::suite {

// The running program's caption, the title of its plain message boxes and of the standard error
// box. Kept here rather than as Qt's application display name, which the window system would
// append to the title of every window.
void setProgramCaption(const QString &caption);
QString programCaption();

} // namespace desk::suite
