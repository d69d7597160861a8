// The focusable panel of the squaring question and the exit button of the main screens.

#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusPanel.h"
#include "tests/support/ModalAnswerer.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

using desk::controls::ExitButton;
using desk::controls::FocusPanel;
using desk::test::ModalAnswerer;

class PanelsTest : public QObject
{
    Q_OBJECT

    static bool showActive(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    }

private Q_SLOTS:
    void focusPanel()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *first = new FocusPanel(&window);
        auto *second = new FocusPanel(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        QList<bool> secondFocus;
        connect(second, &FocusPanel::focusChanged, [&](bool has) { secondFocus << has; });
        QStringList keys;
        connect(second, &FocusPanel::keyPressed, [&](QKeyEvent *key) {
            keys << key->text();
            key->accept();
        });
        QSignalSpy clicked(second, &FocusPanel::clicked);
        QVERIFY(showActive(window));
        first->setFocus();

        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(second, Qt::Key_R);
        QCOMPARE(keys, QStringList{"r"});

        // A window opening in front does not take the panel's focus away from it.
        {
            ModalAnswerer answerer(Qt::Key_Escape);
            QDialog dialog(&window);
            dialog.exec();
        }
        QApplication::setActiveWindow(&window);
        QCOMPARE(secondFocus.first(), true);
        QVERIFY(!secondFocus.contains(false));

        QTest::keyClick(second, Qt::Key_Tab);
        QCOMPARE(secondFocus.last(), false);
    }

    void exitButtonClosesItsWindow()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(new ExitButton(&window));
        QVERIFY(showActive(window));
        QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(!window.isVisible()); // the accelerator presses the button for a moment
    }
};

QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
