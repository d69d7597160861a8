#pragma once

#include <QStringList>

class QWidget;

namespace desk::test {

// The text of a bundled help page ("7.html"); the program must have registered the pages, which
// the help window does on first use (HelpWindow::hasTopic).
QString helpPageText(const QString &page);

// The fields a help page describes (the bold names that open its list items, keys aside) for
// which the window shows no caption: the help must name each field as the screen does.
QStringList fieldsNotOnWindow(const QString &pageText, const QWidget &window);

} // namespace desk::test
