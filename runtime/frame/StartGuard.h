#pragma once

#include <QString>

namespace desk::suite {

// The window title of the suite menu; the programs run only while it is open.
inline constexpr auto MenuTitle = "MiraBorsa - Menu Generale";

// True when the suite menu is open; otherwise tells the operator and returns false.
bool MenuLoaded();

// True when the program with this caption must not start: a copy of it already runs, or one of
// the suite's programs that exclude each other is open. Each reason found is shown in its box.
bool StartBlocked(const QString &caption);

} // namespace desk::suite
