#include "ScreenLabels.h"

#include "runtime/store/Formats.h"

#include <QFontMetrics>
#include <QLabel>

namespace desk::controls {

QLabel *screenTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background: #2E6D9C; color: yellow; font-size: 16pt;"
                                        " font-weight: bold; padding: 4px;"));
    return title;
}

QLabel *fieldCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return label;
}

int largestAmountWidth(const QFont &font, bool lire)
{
    QFont bold = font;
    bold.setBold(true);
    const QString largest =
        lire ? store::formatNumber(-store::LargestLireAmount, QStringLiteral("#,###"))
             : store::formatNumber(-store::LargestAmount, QStringLiteral("#,##0.00"));
    return QFontMetrics(bold).horizontalAdvance(largest) + 16;
}

} // namespace desk::controls
