#include "runtime/frame/MainFrame.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/frame/StatusPanels.h"
#include "runtime/platform/HelpWindow.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

using namespace desk::suite;
using namespace desk::frame;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

int rightEdge(const QWidget *w)
{
    return w->geometry().x() + w->geometry().width();
}

} // namespace

class MainFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void clockPanel_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("morning") << QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7))
                                 << " Sabato 14 Dicembre 2024 ... 09.05.07";
        QTest::newRow("accented day name") << QDateTime(QDate(2025, 1, 1), QTime(23, 59, 59))
                                           << " Mercoledì 1 Gennaio 2025 ... 23.59.59";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 31), QTime(0, 0))
                                  << " Domenica 31 Marzo 2024 ... 00.00.00";
    }
    void clockPanel()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        StatusBar bar;
        updateClockPanel(bar, now);
        QCOMPARE(bar.panel(2)->text(), expected);
    }

    void fitStatusPanels_data()
    {
        QTest::addColumn<QString>("agency");
        QTest::addColumn<QString>("cashDesk");
        QTest::newRow("short texts") << "A"
                                     << "B";
        QTest::newRow("long texts") << "AGENZIA GENERALE DI PROVA"
                                    << "Cassa 9 - 09/12/2024";
    }
    void fitStatusPanels()
    {
        QFETCH(QString, agency);
        QFETCH(QString, cashDesk);
        StatusBar bar;
        bar.resize(1000, bar.sizeHint().height());
        bar.panel(0)->setText(agency);
        bar.panel(1)->setText(cashDesk);
        desk::frame::fitStatusPanels(bar);

        const QStringList texts{agency, cashDesk};
        for (int i : {0, 1}) {
            const int textWidth = bar.fontMetrics().horizontalAdvance(texts[i]);
            QCOMPARE(bar.panelWidth(i), textWidth > 30 ? textWidth + 35 : 30);
            QCOMPARE(bar.panel(i)->alignment(), Qt::AlignCenter);
        }
        QCOMPARE(bar.panelWidth(3), 50);
        QCOMPARE(bar.panelWidth(0) + bar.panelWidth(1) + bar.panelWidth(2) + bar.panelWidth(3),
                 1000);
    }

    void shownFrameShowsTheAgency_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("flagCoge");
        QTest::addColumn<QString>("cashDeskText");
        QTest::newRow("desk 1") << 1 << "NO"
                                << "Cassa 1 - 14/12/2024";
        QTest::newRow("desk 4") << 4 << "SI"
                                << "Cassa 4 - 04/12/2024";
    }
    void shownFrameShowsTheAgency()
    {
        QFETCH(int, desk);
        QFETCH(QString, flagCoge);
        QFETCH(QString, cashDeskText);
        TempAliases aliases;
        aliases.addAgency(desk, 0, flagCoge);
        MainFrame frame(RowDesk);
        QCOMPARE(frame.agency().accountingLinkOn, flagCoge == "SI");
        frame.resize(1024, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // The whole frame at the top left corner of the screen's free area.
        QCOMPARE(frame.frameGeometry().topLeft(), frame.screen()->availableGeometry().topLeft());
        StatusBar *bar = frame.deskStatusBar();
        QCOMPARE(bar->panel(0)->text(), QString("AGENZIA DI PROVA"));
        QCOMPARE(bar->panel(1)->text(), cashDeskText);
        QVERIFY(bar->panelWidth(1) > bar->fontMetrics().horizontalAdvance(cashDeskText));
        // The help panel ends at the right edge of the bar.
        QCOMPARE(rightEdge(bar->panel(StatusBar::HelpPanel)), bar->width());
        QCOMPARE(bar->panel(StatusBar::HelpPanel)->text(), QString("Aiuto"));

        static const QRegularExpression clock(
            R"(^ [A-Z]\S* \d{1,2} [A-Z]\S* \d{4} \.\.\. \d\d\.\d\d\.\d\d$)");
        const QString first = bar->panel(2)->text();
        QVERIFY2(clock.match(first).hasMatch(), qPrintable(first));
        QTRY_VERIFY_WITH_TIMEOUT(bar->panel(2)->text() != first, 3000); // the clock runs
    }

    // A window moved, by the window system or by a resize, with its title bar above the screen
    // or a side off it comes back whole.
    void frameStaysOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("movedTo");
        QTest::newRow("title bar above the screen") << QPoint(0, -4);
        QTest::newRow("left of the screen") << QPoint(-30, 10);
        QTest::newRow("below the screen") << QPoint(10, 5000);
    }
    void frameStaysOnTheScreen()
    {
        QFETCH(QPoint, movedTo);
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(RowDesk);
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.move(movedTo);
        // Whole when it fits; wider than the screen (the offscreen one is narrower than the
        // status bar's panels), from the left edge.
        const QRect free = frame.screen()->availableGeometry();
        QTRY_VERIFY(free.contains(frame.frameGeometry().topLeft()));
        const QRect placed = frame.frameGeometry();
        QVERIFY(placed.bottom() <= free.bottom());
        if (placed.width() <= free.width())
            QVERIFY(placed.right() <= free.right());
        else
            QCOMPARE(placed.left(), free.left());
    }

    // A notice takes the place of the agency, the desk and the clock, where it reads whole in
    // the narrowest of the main windows, until the clock has ticked its seconds; then they come
    // back. A newer notice starts its seconds again; an empty one clears it at once.
    void noticeTakesTheClocksPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("posting") << "Registrata con il numero 00045";
        QTest::newRow("reversal")
            << "Registrazione n. 00044 stornata con la registrazione n. 00046.";
        QTest::newRow("saved closing") << "Chiusura salvata nel file "
                                          "/home/operatore/Documenti/Chiusura_Cassa1_"
                                          "2024-12-14.pdf.";
    }
    void noticeTakesTheClocksPlace()
    {
        QFETCH(QString, text);
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(RowDesk);
        frame.resize(810, 480); // slipdesk's, the narrowest
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        StatusBar *bar = frame.deskStatusBar();
        bar->panel(0)->setText(QStringLiteral("AGENZIA GENERALE DI TREVISO"));
        desk::frame::fitStatusPanels(*bar);
        QLabel *clock = bar->panel(2);
        auto *notice = bar->findChild<QLabel *>("Avviso");
        QVERIFY(!notice->isVisible());

        const QDateTime shown = QDateTime::currentDateTime();
        frame.showNotice(text);
        QCOMPARE(bar->notice(), text);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), text);
        QCOMPARE(notice->toolTip(), QString());
        QCOMPARE(notice->geometry().left(), bar->panel(0)->geometry().left());
        QCOMPARE(notice->geometry().right(), clock->geometry().right());
        QCOMPARE(notice->height(), bar->height());
        QVERIFY(notice->autoFillBackground()); // the panels do not show through
        QVERIFY(notice->contentsRect().width() - 2 * notice->indent() >=
                notice->fontMetrics().horizontalAdvance(text));
        QCOMPARE(rightEdge(bar->panel(StatusBar::HelpPanel)), bar->width());

        updateClockPanel(*bar, shown.addSecs(StatusBar::NoticeSeconds - 1));
        QCOMPARE(bar->notice(), text);
        const QDateTime newer = shown.addSecs(StatusBar::NoticeSeconds - 1);
        bar->setNotice(text, newer);
        updateClockPanel(*bar, shown.addSecs(StatusBar::NoticeSeconds + 1));
        QVERIFY(notice->isVisible());
        updateClockPanel(*bar, newer.addSecs(StatusBar::NoticeSeconds));
        QCOMPARE(bar->notice(), QString());
        QVERIFY(!notice->isVisible());
        QVERIFY(clock->text().contains(QLatin1String(" ... ")));

        frame.showNotice(text);
        frame.showNotice(QString());
        QVERIFY(!notice->isVisible());
    }

    // A notice longer than the panel ends visibly, and is whole in its tooltip.
    void longNoticeEndsVisibly()
    {
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(RowDesk);
        frame.resize(1024, 768);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString text = QStringLiteral("Chiusura salvata nel file /") +
                             QStringLiteral("cartella/").repeated(20) +
                             QStringLiteral("Chiusura.pdf.");
        frame.showNotice(text);
        auto *notice = frame.deskStatusBar()->findChild<QLabel *>("Avviso");
        QVERIFY2(notice->text().contains(QChar(0x2026)), qPrintable(notice->text()));
        QVERIFY(notice->text().startsWith(QLatin1String("Chiusura salvata")));
        QVERIFY(notice->text().endsWith(QLatin1String("Chiusura.pdf.")));
        QCOMPARE(notice->toolTip(), text);
        QCOMPARE(frame.deskStatusBar()->notice(), text);
    }

    void captionCarriesTheVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::newRow("version known") << "2.0.1.1"
                                       << "Operazioni su Colonne (Vers. 2.0.1.1)";
        QTest::newRow("no version") << ""
                                    << "Operazioni su Colonne";
    }
    void captionCarriesTheVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        TempAliases aliases;
        aliases.addAgency();
        QCoreApplication::setApplicationVersion(version);
        MainFrame frame(RowDesk);
        QCOMPARE(frame.windowTitle(), QString("Operazioni su Colonne"));
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QCOMPARE(frame.windowTitle(), caption);
    }

    void helpPanelOpensTheHelp_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("help panel, left button") << 3 << Qt::LeftButton << true;
        QTest::newRow("help panel, right button") << 3 << Qt::RightButton << false;
        QTest::newRow("clock panel") << 2 << Qt::LeftButton << false;
        QTest::newRow("agency panel") << 0 << Qt::LeftButton << false;
    }
    void helpPanelOpensTheHelp()
    {
        QFETCH(int, panel);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(RowDesk);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.deskStatusBar()->panel(3)->cursor().shape(), Qt::WhatsThisCursor);

        ModalAnswerer answers;
        QTest::mouseClick(frame.deskStatusBar()->panel(panel), button);
        auto *help = frame.findChild<desk::platform::HelpWindow *>();
        QCOMPARE(help != nullptr, opens);
        if (opens)
            QCOMPARE(help->browser()->source(), desk::platform::HelpWindow::topicPage(9));
        QCOMPARE(answers.seen().size(), 0);
    }

    // F1 on each program's main screen opens the page of the program's topic; a topic without
    // a page would end in the "no help" notice.
    void f1OpensTheTopicOfEachProgram_data()
    {
        QTest::addColumn<int>("program");
        for (int i = 0; i < int(SuitePrograms.size()); ++i)
            QTest::newRow(SuitePrograms[i].name) << i;
    }
    void f1OpensTheTopicOfEachProgram()
    {
        QFETCH(int, program);
        const ProgramInfo &info = SuitePrograms[program];
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(info);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));

        ModalAnswerer answers;
        QTest::keyClick(&frame, Qt::Key_F1);
        QCOMPARE(answers.texts(), QStringList{});
        auto *help = frame.findChild<desk::platform::HelpWindow *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source(), desk::platform::HelpWindow::topicPage(info.helpTopic));
        QCOMPARE(help->windowTitle(),
                 QStringLiteral("Guida in linea - ") + QString::fromUtf8(info.caption));
    }
};

QTEST_MAIN(MainFrameTest)

#include "tst_mainframe.moc"
