/*
 * Drives the squaring dialog and checks what it shows and which choice it returns. The helper ask
 * queues a lambda with a ModalAnswerer, opens the dialog through askSquaring and returns the
 * choice as a number; the lambda reads the window or presses keys while it is open. Readings are
 * copied into locals of the test and compared after the dialog has closed. Panels, hints and
 * choices share one order, Torna, Resto, Compensa, Forza, numbered 0 to 3, and the data tables
 * rely on it.
 */
#include "settlement/SquaringDialog.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"

#include "runtime/store/Formats.h"

#include <QLabel>

using desk::settlement::SquaringDialog;
using desk::test::ModalAnswerer;

namespace {

// The order is that of the Right arrow and of the choice numbers; clickChooses compares an index
// into this list directly with the choice.
const QStringList Panels = {"pnTorna", "pnResto", "pnCompensa", "pnForza"};
// Same order as Panels: a hint belongs to the panel with the same index.
const QStringList Hints = {"Torna al movimento per variazioni", "Resto in contanti",
                           "Compensa su colonna Agenzia Generale",
                           "Forza operazione con squadratura"};
// The colour of a panel without the focus; the focused one is gray.
const QColor Background(46, 109, 156);

QString legend(QWidget *dialog)
{
    return dialog->findChild<QLabel *>("Legenda")->text();
}

// Gives an empty name when nothing has the focus, so a comparison fails instead of a null pointer
// being used.
QString focused(QWidget *dialog)
{
    return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
}

// Reads the palette's Window colour, not the painted pixels.
QColor background(QWidget *dialog, const QString &panel)
{
    return dialog->findChild<QWidget *>(panel)->palette().color(QPalette::Window);
}

// Opens the dialog and lets answer act on it; returns the choice.
int ask(const ModalAnswerer::Answer &answer, const QString &squaring = "10")
{
    ModalAnswerer answerer(Qt::Key_T);
    // The choice is read straight after askSquaring returns, so the answer has to be queued before
    // that call.
    answerer.then(answer);
    SquaringDialog dialog;
    dialog.askSquaring(squaring);
    return int(dialog.m_choice);
}

} // namespace

class TestSquaringDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTornaWithCaption();
    void rightArrowCyclesThePanels();
    void keysChoose_data();
    void keysChoose();
    void clickChooses_data();
    void clickChooses();
    void anyOtherCloseMeansTorna_data();
    void anyOtherCloseMeansTorna();
};

// The window is read before any key is pressed, so these are its opening values. It is then closed
// with F, since Forza differs from the Torna it opens on and shows that the key was taken.
void TestSquaringDialog::opensOnTornaWithCaption()
{
    QString caption, amount, focus, hint;
    QColor tornaColour, restoColour;
    const int choice = ask(
        [&](QWidget *dialog) {
            caption = dialog->windowTitle();
            amount = dialog->findChild<QLabel *>("amountLabel")->text();
            focus = focused(dialog);
            hint = legend(dialog);
            tornaColour = background(dialog, "pnTorna");
            restoColour = background(dialog, "pnResto");
            ModalAnswerer::pressKey(dialog, Qt::Key_F);
        },
        desk::store::numberToText(-12.5));
    // The amount has a decimal comma and no padding zeros: -12.5 becomes -12,5.
    QCOMPARE(caption, QString("€uro -12,5"));
    QCOMPARE(amount, caption); // on the window too, under "SQUADRATURA:"
    QCOMPARE(focus, QString("pnTorna"));
    QCOMPARE(hint, Hints[0]);
    QCOMPARE(tornaColour, QColor(Qt::gray));
    QCOMPARE(restoColour, Background);
    QCOMPARE(choice, int(desk::posting::SquaringChoice::Forza));
}

// Four presses make one full round: the last goes from Forza back to Torna, which is why the
// expected hints end with the first one.
void TestSquaringDialog::rightArrowCyclesThePanels()
{
    QStringList focus, hints;
    QList<QColor> left;
    ask([&](QWidget *dialog) {
        for (int step = 0; step < 4; ++step) {
            // Noted before the press, because the colour to check is that of the panel being left,
            // which must lose its gray.
            const QString from = focused(dialog);
            ModalAnswerer::pressKey(dialog, Qt::Key_Right);
            focus << focused(dialog);
            hints << legend(dialog);
            left << background(dialog, from);
        }
        ModalAnswerer::pressKey(dialog, Qt::Key_Escape);
    });
    QCOMPARE(focus, (QStringList{"pnResto", "pnCompensa", "pnForza", "pnTorna"}));
    QCOMPARE(hints, (QStringList{Hints[1], Hints[2], Hints[3], Hints[0]}));
    QCOMPARE(left, (QList<QColor>(4, Background)));
}

// The letters choose their panel wherever the focus is, in upper or lower case, while Enter takes
// the focused panel; rights is the number of Right presses made first.
void TestSquaringDialog::keysChoose_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("choice");

    QTest::newRow("T on Torna") << 0 << "T" << 0;
    QTest::newRow("f on Torna") << 0 << "f" << 3;
    QTest::newRow("C on Torna") << 0 << "C" << 2;
    QTest::newRow("c on Resto") << 1 << "c" << 2;
    QTest::newRow("F on Resto") << 1 << "F" << 3;
    QTest::newRow("R on Compensa") << 2 << "R" << 1;
    QTest::newRow("r on Forza") << 3 << "r" << 1;
    QTest::newRow("t on Forza") << 3 << "t" << 0;
    QTest::newRow("Enter on Torna") << 0 << "Enter" << 0;
    QTest::newRow("Enter on Resto") << 1 << "Enter" << 1;
    QTest::newRow("Enter on Compensa") << 2 << "Enter" << 2;
    QTest::newRow("Enter on Forza") << 3 << "Enter" << 3;
    // Four presses return to Torna, so Enter gives 0.
    QTest::newRow("Enter after a whole round") << 4 << "Enter" << 0;
}

void TestSquaringDialog::keysChoose()
{
    QFETCH(int, rights);
    QFETCH(QString, key);
    QFETCH(int, choice);

    bool closed = false;
    const int chosen = ask([&](QWidget *dialog) {
        for (int i = 0; i < rights; ++i)
            ModalAnswerer::pressKey(dialog, Qt::Key_Right);
        // The key goes to the panel that has the focus after the moves, as it would from a real
        // keyboard.
        QWidget *target = dialog->focusWidget();
        if (key == "Enter")
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClick(target, key.at(0).toLatin1());
        // Read inside the answer, so the key itself must have closed the window.
        closed = !dialog->isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(chosen, choice);
}

void TestSquaringDialog::clickChooses_data()
{
    QTest::addColumn<int>("panel");
    for (int i = 0; i < Panels.size(); ++i)
        QTest::newRow(qPrintable(Panels[i])) << i;
}

// The index picks the panel to click and is also the choice expected.
void TestSquaringDialog::clickChooses()
{
    QFETCH(int, panel);
    const int chosen = ask([&](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QWidget *>(Panels[panel]), Qt::LeftButton);
    });
    QCOMPARE(chosen, panel);
}

// The focus is first moved off Torna, to Forza or Compensa, so that a result of Torna cannot come
// from the focused panel.
void TestSquaringDialog::anyOtherCloseMeansTorna_data()
{
    QTest::addColumn<bool>("systemClose");
    QTest::addColumn<int>("rights");
    QTest::newRow("ESC on Forza") << false << 3;
    QTest::newRow("system close on Compensa") << true << 2;
}

void TestSquaringDialog::anyOtherCloseMeansTorna()
{
    QFETCH(bool, systemClose);
    QFETCH(int, rights);
    bool closed = false;
    const int chosen = ask([&](QWidget *dialog) {
        for (int i = 0; i < rights; ++i)
            ModalAnswerer::pressKey(dialog, Qt::Key_Right);
        // close() stands for the window system's close, which reaches the dialog without a key.
        if (systemClose)
            dialog->close();
        else
            ModalAnswerer::pressKey(dialog, Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(chosen, int(desk::posting::SquaringChoice::Torna));
}

DESK_TEST_MAIN(TestSquaringDialog)
#include "tst_squaringdialog.moc"
