#include "HelpPages.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

namespace desk::test {

QString helpPageText(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList fieldsNotOnWindow(const QString &pageText, const QWidget &window)
{
    QSet<QString> captions;
    for (const QLabel *label : window.findChildren<QLabel *>())
        captions << label->text().remove(QLatin1Char('&')).simplified();
    static const QRegularExpression named(
        QStringLiteral("<li><b>([^<]+)</b>(?:\\s+e\\s+<b>([^<]+)</b>)?"));
    static const QRegularExpression key(QStringLiteral("^(F\\d+|ESC|Invio|Tab|Alt\\+\\w)$"));
    QStringList missing;
    for (auto match = named.globalMatch(pageText); match.hasNext();) {
        const QRegularExpressionMatch item = match.next();
        for (int group : {1, 2}) {
            const QString name = item.captured(group).simplified();
            if (!name.isEmpty() && !key.match(name).hasMatch() && !captions.contains(name))
                missing << name;
        }
    }
    return missing;
}

} // namespace desk::test
