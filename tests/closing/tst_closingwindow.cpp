// The closing window driven with the keys: desk and date proposed and completed, F2 showing the
// pages, F6 saving the PDF through the file dialog, F5 printing through the print dialog (to a
// PDF file, as an agency without a printer does), ESC closing; the PDFs read back with pdftotext.

#include "ClosingFixture.h"

#include "closing/DayClosingWindow.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Database.h"
#include "tests/settlement/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"

#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

using desk::closing::DayClosingWindow;
using desk::controls::DateEdit;
using desk::controls::Edit;
using desk::test::ClosingFixture;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

// Squeezes the whole PDF into one line, so a caption and its figure match with a single blank
// between them even when they stand in distant cells or on successive lines. Empty when pdftotext
// is not installed, which the tests turn into a skip.
QString pdfText(const QString &path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QString();
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Gives the box the focus first, as the keys pressed later go wherever the focus is. An empty text
// types nothing and only moves the focus.
void type(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
}

} // namespace

// Each test gets its own books and its own window from init(). Keys are sent to the widget with
// the focus, not to the window, so F2, F5, F6 and ESC are tested as they arrive from inside a box.
class TestClosingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;
    // Works on the books of m_aliases, so it is made after them and destroyed before them.
    std::unique_ptr<DayClosingWindow> m_window;

    // Found by object name: renaming the box in the window makes this return null, and the tests
    // would crash on it.
    Edit *deskBox() const { return m_window->findChild<Edit *>(QStringLiteral("edCassa")); }
    DateEdit *dateBox() const { return m_window->findChild<DateEdit *>(QStringLiteral("edData")); }
    // Needs the window to be active, since focusWidget() is null when no window of the application
    // has the focus; init() waits for that.
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

private Q_SLOTS:
    // The books must be filled before the window is made, because it proposes its desk and date as
    // soon as it opens. If the wait at the end fails, Qt Test does not run the test itself.
    void init()
    {
        m_aliases = std::make_unique<TempAliases>();
        m_aliases->addAgency();
        ClosingFixture::addDay(*m_aliases);
        m_window = std::make_unique<DayClosingWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The reverse of init(): the window goes first, then the connections, and last the books they
    // were opened on.
    void cleanup()
    {
        m_window.reset();
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    // The date proposed is the fixture's day and not today's, and no page is laid out until F2 is
    // pressed.
    void proposesTheOperatingDeskAndItsWorkingDate()
    {
        QCOMPARE(deskBox()->text(), QStringLiteral("1"));
        QCOMPARE(dateBox()->date(), ClosingFixture::day());
        QCOMPARE(QApplication::focusWidget(), deskBox());
        QCOMPARE(m_window->shownPages(), 0);
    }

    void f2ShowsTheDayTyped()
    {
        press(Qt::Key_F2);
        QCOMPARE(m_window->shownPages(), 1);
        // PgDn moves down the page while the focus stays in the boxes.
        QScrollBar *scroll = m_window->findChild<QGraphicsView *>()->verticalScrollBar();
        // The value is compared with itself before the key, so the check depends neither on the
        // page's height nor on where the view starts; the page only has to be taller than the
        // view.
        const int top = scroll->value();
        press(Qt::Key_PageDown);
        QVERIFY(scroll->value() > top);
        QCOMPARE(QApplication::focusWidget(), deskBox());

        // A date typed short is completed as in every date box: "13" is the 13th of this month.
        const QDate today = QDate::currentDate();
        type(dateBox(), QStringLiteral("13"));
        press(Qt::Key_F2);
        // Built from today's date, so the check holds whenever it is run; every month has a 13th,
        // so the date is always valid.
        QCOMPARE(dateBox()->date(), QDate(today.year(), today.month(), 13));
        QCOMPARE(m_window->shownPages(), 1); // an empty day is a report too
    }

    void deskMissingIsAsked()
    {
        ModalAnswerer answers;
        type(deskBox(), QString());
        // The call above only gave the box the focus; this removes the desk proposed, so that F2
        // meets an empty box.
        deskBox()->clear();
        press(Qt::Key_F2);
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("Indicare il numero della cassa.")});
        // Asks the window for its own focus child, which is known even if the window is not yet
        // active again after the message closed.
        QCOMPARE(m_window->focusWidget(), deskBox());
        QCOMPARE(m_window->shownPages(), 0);
    }

    void f6SavesThePdf()
    {
        const QString path = m_aliases->folder() + QStringLiteral("/chiusura.pdf");
        QString proposed;
        ModalAnswerer answers;
        // Set before F6 is pressed, so the answer is ready when the dialog opens. A QVERIFY that
        // fails in here leaves only the lambda, but it still marks the test as failed.
        answers.then([&](QWidget *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            QVERIFY(dialog);
            proposed = dialog->selectedFiles().value(0);
            // The operator types the file's name over the one proposed.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            // The call goes through QDialog because QFileDialog declares accept() protected; being
            // virtual, it still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        });
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        QVERIFY(proposed.endsWith(QStringLiteral("Chiusura_Cassa1_2024-12-14.pdf")));
        // A file that does not exist has size 0 as well, so this covers both a missing and an
        // empty PDF. It needs no pdftotext and therefore comes before the skip.
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(m_window->deskStatusBar()->notice(),
                 QStringLiteral("Chiusura salvata nel file %1.").arg(path));
        const QString text = pdfText(path);
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        QVERIFY2(text.contains(QStringLiteral("Totale regolato 2.840,50")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Differenza 50,00")));
        QVERIFY(text.contains(QStringLiteral("Registrazioni dal n. 00001 al n. 00008")));
    }

    void f6AbandonedWritesNothing()
    {
        ModalAnswerer answers(Qt::Key_Escape);
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(QDir(m_aliases->folder()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }

    void f5PrintsOnThePrinterChosen()
    {
        const QString path = m_aliases->folder() + QStringLiteral("/stampa.pdf");
        // Set before F5, so the print dialog is accepted as it stands and the output goes to a
        // file instead of a device.
        m_window->printer().setOutputFormat(QPrinter::PdfFormat);
        m_window->printer().setOutputFileName(path);
        QString title;
        ModalAnswerer answers;
        // The title is copied while the dialog is open and compared only afterwards, when the
        // dialog may no longer exist.
        answers.then([&](QWidget *window) {
            title = window->windowTitle();
            QVERIFY(qobject_cast<QPrintDialog *>(window));
            static_cast<QDialog *>(window)->accept();
        });
        press(Qt::Key_F5);
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(title, QStringLiteral("Stampa della chiusura di cassa"));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString text = pdfText(path);
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        QVERIFY2(text.contains(QStringLiteral("AGENZIA DI PROVA Chiusura di Cassa")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Pagina 1 di 1")));
        QVERIFY(text.contains(QStringLiteral("Movimento netto delle colonne 2.890,50")));
    }

    // m_window still owns the window after ESC, so closing has to hide it and not delete it;
    // cleanup() destroys it later.
    void escCloses()
    {
        press(Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
};

DESK_TEST_MAIN(TestClosingWindow)
#include "tst_closingwindow.moc"
