#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace desk::test {

// The visible boxes and labels of a window that lie over one another, as "a / b" by object name
// (a widget over its own child is no overlap). Within tells only the pairs that one widget takes
// part in.
QStringList overlappingWidgets(QWidget *window, QWidget *within = nullptr);

// The smallest screen an agency still has.
inline constexpr QSize SmallestScreen{1024, 768};

// What of a shown window would not fit the smallest screen: its frame (the window system's title
// bar and border included) and its size hint with that frame, as "frame 1115 x 537"; empty when
// both fit.
QStringList beyondSmallestScreen(const QWidget *window);

} // namespace desk::test
