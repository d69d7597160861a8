#include "ScreenLayout.h"

#include <QLabel>
#include <QLineEdit>

namespace desk::test {

QStringList overlappingWidgets(QWidget *window, QWidget *within)
{
    QList<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w)))
            shown << w;
    const auto place = [window](QWidget *w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    QStringList overlaps;
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            QWidget *a = shown[i], *b = shown[j];
            if (within && a != within && b != within)
                continue;
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || !place(a).intersects(place(b)))
                continue;
            overlaps << a->objectName() + " / " + b->objectName();
        }
    return overlaps;
}

QStringList beyondSmallestScreen(const QWidget *window)
{
    const QSize decoration = window->frameGeometry().size() - window->size();
    QStringList beyond;
    const auto check = [&beyond](const char *what, QSize size) {
        if (size.width() > SmallestScreen.width() || size.height() > SmallestScreen.height())
            beyond << QStringLiteral("%1 %2 x %3")
                          .arg(QLatin1String(what))
                          .arg(size.width())
                          .arg(size.height());
    };
    check("frame", window->frameGeometry().size());
    check("size hint", window->sizeHint() + decoration);
    return beyond;
}

} // namespace desk::test
