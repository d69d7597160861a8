// Work held back until a window's first paint: it runs once, after that paint, for that window
// only, and never for a watch gone before; the benchmark's line and exit after the first paint.

#include "runtime/frame/FirstPaint.h"

#include <QLabel>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using desk::frame::AfterFirstPaint;
using desk::frame::exitAfterFirstPaintWhenAsked;

namespace {

// Whether a widget has been painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

class FirstPaintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterTheWindowsFirstPaint()
    {
        QWidget window;
        auto *caption = new QLabel(QStringLiteral("Cassa"), &window);
        PaintSeen seen;
        caption->installEventFilter(&seen);
        int runs = 0;
        bool paintedBefore = false;
        const AfterFirstPaint watch(&window, [&] {
            ++runs;
            paintedBefore = seen.painted;
        });

        QWidget other; // another window's paint is not this one's
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintedBefore);

        caption->repaint();
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void watchGoneBeforeThePaintRunsNothing()
    {
        QWidget window;
        int runs = 0;
        {
            const AfterFirstPaint watch(&window, [&] { ++runs; });
            window.show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }

    void programEndsAfterItsFirstPaintOnlyWhenAsked()
    {
        QWidget window;
        qunsetenv("DESK_EXIT_AFTER_PAINT");
        QVERIFY(!exitAfterFirstPaintWhenAsked(&window));

        qputenv("DESK_EXIT_AFTER_PAINT", "1");
        const auto exit = exitAfterFirstPaintWhenAsked(&window);
        qunsetenv("DESK_EXIT_AFTER_PAINT");
        QVERIFY(exit);
        window.show();
        // Only a program that never paints gets here: the loop would otherwise never end.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        // What the program writes on its standard output, caught in a file.
        QTemporaryFile output;
        QVERIFY(output.open());
        std::fflush(stdout);
        const int standardOutput = ::dup(STDOUT_FILENO);
        QVERIFY(::dup2(output.handle(), STDOUT_FILENO) >= 0);
        const int code = QCoreApplication::exec();
        std::fflush(stdout);
        ::dup2(standardOutput, STDOUT_FILENO);
        ::close(standardOutput);
        QCOMPARE(code, 0);
        output.seek(0);
        QCOMPARE(output.readAll(), QByteArray("first paint\n"));
    }
};

QTEST_MAIN(FirstPaintTest)
#include "tst_firstpaint.moc"
