#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace desk::controls {

// The band across the top of a main screen holding its title: yellow on blue.
QLabel *screenTitle(const QString &text, QWidget *parent);

// The caption of a box or a group on a screen: navy, bold.
QLabel *fieldCaption(const QString &text, QWidget *parent);

// The width a box or a display needs to show the largest amount the books hold, with its sign,
// in the font given and bold: in Lire ("#,###") or in Euro ("#,##0.00"). Frame and margins
// included.
int largestAmountWidth(const QFont &font, bool lire = false);

} // namespace desk::controls
