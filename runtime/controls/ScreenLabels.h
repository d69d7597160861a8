#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace desk::controls {

// The band across the top of a main screen holding its title: yellow on blue.
QLabel *ScreenTitle(const QString &text, QWidget *parent);

// The caption of a box or a group on a screen: navy, bold.
QLabel *FieldCaption(const QString &text, QWidget *parent);

} // namespace desk::controls
