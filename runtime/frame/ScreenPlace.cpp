#include "ScreenPlace.h"

#include <QtGlobal>

namespace desk::frame {

QPoint keptOnScreen(const QRect &frame, const QRect &free)
{
    return {qMax(free.left(), qMin(frame.left(), free.left() + free.width() - frame.width())),
            qMax(free.top(), qMin(frame.top(), free.top() + free.height() - frame.height()))};
}

} // namespace desk::frame
