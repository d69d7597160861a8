#pragma once

#include <QStringList>

class QWidget;

namespace desk::test {

// The visible boxes and labels of a window that lie over one another, as "a / b" by object name
// (a widget over its own child is no overlap). Within tells only the pairs that one widget takes
// part in.
QStringList overlappingWidgets(QWidget *window, QWidget *within = nullptr);

} // namespace desk::test
