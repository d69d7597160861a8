#pragma once

#include <QString>

namespace desk::frame {

// The window title of the suite menu; the programs run only while it is open.
inline constexpr auto MenuTitle = "MiraBorsa - Menu Generale";

// True when the suite menu is open; otherwise tells the operator and returns false.
bool menuLoaded();

// True when the program with this caption must not start: a copy of it already runs, or it is
// one of the programs that compose in the work tables and another of them is open. Each reason
// found is shown in its box.
bool startBlocked(const QString &caption);

} // namespace desk::frame
