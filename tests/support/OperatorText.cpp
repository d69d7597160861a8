/*
 * Brings text into a widget by synthetic input, so that a test goes through the same event
 * handlers as real use. The list of way names and the branches of bringText share plain strings: a
 * name added to one needs its counterpart in the other, or the call ends in the failure branch.
 * The three clipboard ways fill the clipboard first and differ only in how the paste is set off.
 */
#include "OperatorText.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace desk::test {

const QStringList &operatorTextWays()
{
    static const QStringList ways{"keys", "keypad", "ctrl+v", "shift+insert", "menu", "drop"};
    return ways;
}

void bringText(QWidget *box, const QString &way, const QString &text)
{
    if (way == "keys") {
        QTest::keyClicks(box, text);
    } else if (way == "keypad") {
        for (const QChar c : text) {
            // Only digits, "." and "," may come here: "7" has digit value 7 and gives Key_0 + 7 =
            // Key_7, while a letter has digit value -1 and would give the key before Key_0.
            const Qt::Key key = c == '.'   ? Qt::Key_Period
                                : c == ',' ? Qt::Key_Comma
                                           : Qt::Key(Qt::Key_0 + c.digitValue());
            QTest::keyClick(box, key, Qt::KeypadModifier);
        }
    } else if (way == "ctrl+v" || way == "shift+insert" || way == "menu") {
        // Replaces whatever the clipboard held, and the text stays there after the call.
        QGuiApplication::clipboard()->setText(text);
        if (way == "ctrl+v") {
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (way == "shift+insert") {
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            const QPoint at = box->rect().center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
            QApplication::sendEvent(box, &click);
            // The menu is looked up as soon as sendEvent returns, so the box has to open it
            // without blocking.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // The paste entry names its key.
            const QString key =
                QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
            const QList<QAction *> actions = menu->actions();
            const auto paste = std::find_if(actions.begin(), actions.end(),
                                            [&](QAction *a) { return a->text().endsWith(key); });
            // A failed check returns from this function only; the caller runs on with the failure
            // recorded.
            QVERIFY(paste != actions.end());
            (*paste)->trigger();
            menu->close();
            QCoreApplication::processEvents();
            // As the window system does once the menu is gone.
            QApplication::setActiveWindow(box->window());
            box->setFocus(Qt::PopupFocusReason);
        }
    } else if (way == "drop") {
        QMimeData data;
        // The data can live on the stack because sendEvent delivers both events before it returns.
        data.setText(text);
        const QPoint at = box->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
    } else {
        QFAIL(qPrintable("unknown way " + way));
    }
}

} // namespace desk::test
