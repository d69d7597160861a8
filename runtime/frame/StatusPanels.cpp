#include "StatusPanels.h"

#include "StatusBar.h"

#include <QLabel>
#include <QLocale>

namespace desk::frame {

namespace {

// Only ASCII letters are raised: an accented first letter stays as the locale wrote it.
QString capitalizeWords(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((i == 0 || text.at(i - 1) == QLatin1Char(' ')) && c >= QLatin1Char('a') &&
            c <= QLatin1Char('z'))
            text[i] = c.toUpper();
    }
    return text;
}

} // namespace

void updateClockPanel(StatusBar &bar, const QDateTime &now)
{
    const QString clock = QLocale().toString(now.date(), QLocale::LongFormat) +
                          QStringLiteral(" ... ") + now.toString(QStringLiteral("HH.mm.ss"));
    bar.panel(2)->setText(QLatin1Char(' ') + capitalizeWords(clock));
    bar.clockTicked(now);
}

void fitStatusPanels(StatusBar &bar)
{
    for (int i : {0, 1}) {
        QLabel *panel = bar.panel(i);
        const int textWidth = bar.fontMetrics().horizontalAdvance(panel->text());
        if (bar.panelWidth(i) < textWidth)
            bar.setPanelWidth(i, textWidth + 35);
        panel->setAlignment(Qt::AlignCenter);
    }
    bar.setPanelWidth(2, bar.width() - bar.panelWidth(0) - bar.panelWidth(1) -
                             bar.panelWidth(StatusBar::HelpPanel));
}

} // namespace desk::frame
