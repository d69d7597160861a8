#pragma once

class QString;
class QWidget;

namespace desk::platform {

// The help file that an agency may install on Windows, one path for every program.
inline constexpr auto HelpFile = "C:\\Progetti\\MiraSorgent\\Eseguibili\\MIRABORSA.HLP";

// Opens the help at a topic: on Windows the agency's own help file when it is installed, else
// (and on every other system) the suite's help window at the bundled page of the topic. Without
// a page for the topic the operator is told that there is no help.
void openHelp(int topic, QWidget *parent = nullptr);

// F1 on a window (a settlement window, the menu) opens its own bundled page ("giroconto.html")
// in the suite's help window.
void addHelpKey(QWidget *window, const QString &page);

} // namespace desk::platform
