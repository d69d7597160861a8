#pragma once

#include <QPoint>
#include <QRect>

namespace desk::suite {

// Where a window's frame goes to lie whole on the screen's free area: moved as little as it
// needs, its top left corner kept on the screen when the frame cannot all fit.
QPoint KeptOnScreen(const QRect &frame, const QRect &free);

} // namespace desk::suite
