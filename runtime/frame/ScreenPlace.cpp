#include "ScreenPlace.h"

#include <QtGlobal>

namespace desk::suite {

QPoint KeptOnScreen(const QRect &frame, const QRect &free)
{
    return {qMax(free.left(), qMin(frame.left(), free.left() + free.width() - frame.width())),
            qMax(free.top(), qMin(frame.top(), free.top() + free.height() - frame.height()))};
}

} // namespace desk::suite
