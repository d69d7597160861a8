// The baseline of the start-up benchmark: a plain Qt program with one window, which ends right
// after its first paint as the desk programs do under DESK_EXIT_AFTER_PAINT.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

class QuitAfterPaint : public QObject
{
public:
    explicit QuitAfterPaint(QWidget *window) : m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Finestra"), &window));
    window.resize(800, 600);
    QuitAfterPaint quit(&window);
    app.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
