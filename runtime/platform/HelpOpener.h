#pragma once

#include <QString>

class QWidget;

namespace desk::platform {

// The help file of the suite on Windows, one path for every program.
inline constexpr auto HelpFile = "C:\\Progetti\\MiraSorgent\\Eseguibili\\MIRABORSA.HLP";

// Opens the help at a topic; when there is no help to open, the operator is told so.
void openHelp(int topic, QWidget *parent = nullptr);

#ifndef Q_OS_WIN
// The bundled page of a topic for a program installed in appDir: share/cashdesk/help beside the
// program's folder, else help/ inside it. Empty when neither exists.
QString helpPage(int topic, const QString &appDir);
#endif

} // namespace desk::platform
