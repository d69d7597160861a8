#pragma once

#include "runtime/platform/HelpWindow.h"
#include "runtime/store/Schema.h"
#include "runtime/store/Table.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>

// Small helpers of the settlement tests: the keyboard on the focused box, and the rows of a table.
namespace desk::test {

inline constexpr auto TransferWindow = "desk::settlement::FinancialTransferDialog";
inline constexpr auto ChequeList = "desk::settlement::ChequeListDialog";
inline constexpr auto AccountLookup = "desk::settlement::BankAccountSearch";

inline QWidget *focused()
{
    return QApplication::focusWidget();
}

inline QString focusedName()
{
    return focused() ? focused()->objectName() : QString();
}

// A key, and what the program does once the focus change it caused has finished (the next key
// of an operator comes later than that).
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
    QCoreApplication::processEvents();
}

// A window opened from a key has closed: the window under it is active again, as the window
// system makes it (the offscreen platform does not).
inline bool backTo(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// F1 on the focused box of a window: the page its help window shows (empty when none opened);
// the help is closed again and the window active, for the steps that follow.
inline QUrl helpPageOf(QWidget *window)
{
    press(Qt::Key_F1);
    auto *help = window->findChild<desk::platform::HelpWindow *>();
    const QUrl page = help && help->isVisible() ? help->browser()->source() : QUrl();
    if (help)
        help->close();
    backTo(window);
    return page;
}

// A double click as the window system delivers it: a click, then the double-click press and its
// release (QTest's own double click does not reach an item view's double-click handler here).
inline void doubleClickOn(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Types into the focused box, over whatever it selected on entry.
inline void type(const QString &text)
{
    QTest::keyClicks(focused(), text);
}

inline QString textOf(QWidget *window, const char *box)
{
    return window->findChild<QLineEdit *>(QLatin1String(box))->text();
}

// Every stored row of a table, field name -> value.
inline QList<QVariantMap> rowsOf(const QString &table)
{
    store::Table t(store::Schema::aliasOf(table), table);
    t.open();
    QList<QVariantMap> rows;
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row.insert(t.def().fields[i].name, t.valueAt(i));
        rows << row;
    }
    return rows;
}

} // namespace desk::test
