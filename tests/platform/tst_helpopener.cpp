#include "runtime/platform/HelpOpener.h"
#include "runtime/platform/HelpWindow.h"
#include "tests/support/ModalAnswerer.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using desk::platform::HelpWindow;
using desk::platform::openHelp;
using desk::test::ModalAnswerer;

namespace {

QString pageText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

HelpWindow *helpOf(QWidget *window)
{
    return window->findChild<HelpWindow *>();
}

} // namespace

class HelpOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesLinkOnlyToPagesThatExist()
    {
        QVERIFY(HelpWindow::hasTopic(9)); // registers the bundled pages
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
        int pages = 0;
        for (QDirIterator it(QStringLiteral(":/help")); it.hasNext();) {
            const QString page = it.next();
            if (!page.endsWith(QLatin1String(".html")))
                continue;
            ++pages;
            const QString text = pageText(page);
            QVERIFY2(text.contains(QLatin1String("<title>")), qPrintable(page));
            for (auto match = link.globalMatch(text); match.hasNext();) {
                const QString target = match.next().captured(1);
                QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target),
                         qPrintable(page + QStringLiteral(" -> ") + target));
            }
        }
        QVERIFY(pages > 0);
    }

    void topicOpensInTheHelpWindow()
    {
        QMainWindow screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        ModalAnswerer answers;
        openHelp(9, &screen);
        HelpWindow *help = helpOf(&screen);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Guida in linea - Operazioni su Colonne"));
        QCOMPARE(help->browser()->source(), HelpWindow::topicPage(9));
        QVERIFY(help->browser()->toPlainText().contains("F9"));

        // A link, then Alt+Left back to the topic.
        help->browser()->setSource(QUrl(QStringLiteral("giroconto.html")));
        QCOMPARE(help->windowTitle(), QString("Guida in linea - GiroConto Finanziario"));
        QTest::keyClick(help->browser(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(help->browser()->source(), HelpWindow::topicPage(9));

        // The next request reuses the window; ESC closes it.
        openHelp(7, &screen);
        QCOMPARE(screen.findChildren<HelpWindow *>().size(), 1);
        QCOMPARE(help->windowTitle(), QString("Guida in linea - Incasso Quietanze"));
        QTest::keyClick(help->browser(), Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        QCOMPARE(answers.seen().size(), 0);
    }

    // The program's event loop ends when its main window closes, the help window open or not.
    void openHelpDoesNotKeepTheProgramRunning_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("help of the main window") << true;
        QTest::newRow("help without owner") << false;
    }
    void openHelpDoesNotKeepTheProgramRunning()
    {
        QFETCH(bool, owned);
        auto *screen = new QMainWindow;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        openHelp(9, owned ? screen : nullptr);
        QPointer<HelpWindow> help;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<HelpWindow *>(window);
                candidate && candidate->isVisible())
                help = candidate;
        QVERIFY(help);
        bool stuck = false;
        QTimer::singleShot(0, screen, &QWidget::close);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [&stuck] {
            stuck = true;
            QCoreApplication::quit();
        });
        guard.start(5000);
        QApplication::exec();
        QVERIFY(!stuck);
        delete help;
    }

    void missingHelpIsToldCalmly()
    {
        ModalAnswerer answers;
        QVERIFY(!HelpWindow::hasTopic(987654));
        openHelp(987654);
        QCOMPARE(answers.titles(), QStringList{"Informazione"});
        QCOMPARE(answers.texts(), QStringList{"La guida in linea non è disponibile."});
        QCOMPARE(answers.seen().first().icon, QMessageBox::Information);
    }
};

QTEST_MAIN(HelpOpenerTest)

#include "tst_helpopener.moc"
