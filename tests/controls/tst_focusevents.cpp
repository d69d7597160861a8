// Entry and exit of boxes: what counts as leaving a box, and what does not.

#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "tests/support/ModalAnswerer.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using desk::controls::Edit;
using desk::controls::FocusEvents;
using desk::test::ModalAnswerer;

namespace {

// A window with three boxes a, b, c (b and c inside a frame, "group") whose entries and exits
// are logged.
struct Screen
{
    QWidget window;
    QWidget *group;
    Edit *a, *b, *c;
    QStringList log;

    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        a = new Edit(&window);
        group = new QWidget(&window);
        auto *inner = new QVBoxLayout(group);
        b = new Edit(group);
        c = new Edit(group);
        inner->addWidget(b);
        inner->addWidget(c);
        layout->addWidget(a);
        layout->addWidget(group);
        const QList<std::pair<QWidget *, QString>> named{
            {a, "a"}, {b, "b"}, {c, "c"}, {group, "group"}};
        for (const auto &[w, name] : named) {
            FocusEvents::onEnter(w, [this, name = name] { log << "enter " + name; });
            FocusEvents::onExit(w, [this, name = name] { log << "exit " + name; });
        }
    }

    bool start()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        a->setFocus();
        log.clear();
        return QApplication::focusWidget() == a;
    }

    // A modal window with a box of its own, closed by ESC.
    void openModal()
    {
        log << "modal";
        QDialog dialog(&window);
        auto *box = new QLineEdit(&dialog);
        box->setFocus();
        dialog.exec();
    }

    // What the window manager does once a window in front of this one closes. (The offscreen
    // platform gives the activation back to nobody.)
    void reactivate()
    {
        if (QApplication::activeWindow() != &window)
            QApplication::setActiveWindow(&window);
    }

    QWidget *named(const QString &name) const
    {
        return name == "a" ? a : name == "b" ? b : name == "c" ? c : nullptr;
    }
};

} // namespace

class FocusEventsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesAndExits_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("focusAfter");

        QTest::newRow("tab") << ""
                             << "tab" << QStringList{"exit a", "enter group", "enter b"} << "b";
        QTest::newRow("enter as tab")
            << "enterMovesOn"
            << "enter" << QStringList{"exit a", "enter group", "enter b"} << "b";
        QTest::newRow("within a container")
            << ""
            << "b then c" << QStringList{"exit a", "enter group", "enter b", "exit b", "enter c"}
            << "c";
        QTest::newRow("out of a container")
            << ""
            << "c then a"
            << QStringList{"exit a", "enter group", "enter c", "exit c", "exit group", "enter a"}
            << "a";
        QTest::newRow("set by the program")
            << ""
            << "setFocus c" << QStringList{"exit a", "enter group", "enter c"} << "c";
        QTest::newRow("modal while a box has the focus") << ""
                                                         << "modal" << QStringList{"modal"} << "a";
        QTest::newRow("modal from an exit handler")
            << "exit of a opens modal"
            << "tab" << QStringList{"exit a", "modal", "enter group", "enter b"} << "b";
        QTest::newRow("modal queued by an exit handler")
            << "exit of a queues modal"
            << "tab" << QStringList{"exit a", "enter group", "enter b", "modal"} << "b";
        QTest::newRow("another window in front") << ""
                                                 << "other window" << QStringList{} << "a";
        QTest::newRow("popup menu") << ""
                                    << "popup" << QStringList{} << "a";
        QTest::newRow("exit handler keeps the focus")
            << "exit of a refocuses a"
            << "tab" << QStringList{"exit a", "enter a"} << "a";
        QTest::newRow("enter handler moves the focus on")
            << "enter of b moves to c"
            << "tab" << QStringList{"exit a", "enter group", "enter b", "exit b", "enter c"} << "c";
    }

    void entriesAndExits()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, act);
        QFETCH(QStringList, expected);
        QFETCH(QString, focusAfter);

        Screen s;
        ModalAnswerer answerer(Qt::Key_Escape);
        bool refocused = false;
        if (arrange == "enterMovesOn")
            FocusEvents::enterMovesOn(s.a);
        else if (arrange == "exit of a opens modal")
            FocusEvents::onExit(s.a, [&] { s.openModal(); });
        else if (arrange == "exit of a queues modal")
            FocusEvents::onExit(
                s.a, [&] { FocusEvents::afterFocusChange(s.a, [&] { s.openModal(); }); });
        else if (arrange == "exit of a refocuses a")
            FocusEvents::onExit(s.a, [&] {
                if (!std::exchange(refocused, true))
                    s.a->setFocus();
            });
        else if (arrange == "enter of b moves to c")
            FocusEvents::onEnter(s.b, [&] { s.c->setFocus(); });
        QVERIFY(s.start());

        if (act == "tab") {
            QTest::keyClick(s.a, Qt::Key_Tab);
        } else if (act == "enter") {
            QTest::keyClick(s.a, Qt::Key_Return);
        } else if (act == "b then c") {
            QTest::keyClick(s.a, Qt::Key_Tab);
            QTest::keyClick(s.b, Qt::Key_Tab);
        } else if (act == "c then a") {
            s.c->setFocus();
            s.a->setFocus();
        } else if (act == "setFocus c") {
            s.c->setFocus();
        } else if (act == "modal") {
            s.openModal();
        } else if (act == "other window") {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            other.close();
        } else if (act == "popup") {
            QMenu menu(&s.window);
            menu.addAction("voce");
            menu.popup(s.a->mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.close();
        }
        QCoreApplication::processEvents(); // queued calls
        s.reactivate();

        QCOMPARE(s.log, expected);
        QCOMPARE(QApplication::focusWidget(), s.named(focusAfter));
    }

    // Hiding a window leaves no box; shown again, its focused box is entered afresh (a dialog
    // kept and shown a second time starts like a new one).
    void windowShownAgain()
    {
        Screen s;
        QVERIFY(s.start());
        s.window.hide();
        QVERIFY(s.log.isEmpty());
        s.window.show();
        s.reactivate();
        QCOMPARE(s.log, QStringList{"enter a"});
    }
};

QTEST_MAIN(FocusEventsTest)
#include "tst_focusevents.moc"
