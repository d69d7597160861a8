#pragma once

#include <QPoint>
#include <QRect>

namespace desk::frame {

// Where a window's frame goes to lie whole on the screen's free area: moved as little as it
// needs, its top left corner kept on the screen when the frame cannot all fit.
QPoint keptOnScreen(const QRect &frame, const QRect &free);

} // namespace desk::frame
