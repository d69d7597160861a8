// The baseline of the start-up benchmark: a plain Qt program with one window, which ends right
// after its first paint as the desk programs do under DESK_EXIT_AFTER_PAINT.

#include "QuitAfterPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Finestra"), &window));
    window.resize(800, 600);
    desk::bench::QuitAfterPaint quit(&window);
    app.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
