#include "runtime/frame/MainFrame.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/frame/StatusPanels.h"
#include "runtime/platform/HelpWindow.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

using namespace desk::suite;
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
        UpdateClockPanel(bar, now);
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
        FitStatusPanels(bar);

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
        frame.setGeometry(100, 200, 1024, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // Asked for (0, -4); the offscreen screen keeps the client area below its top edge.
        QCOMPARE(frame.pos().x(), 0);
        QVERIFY2(frame.pos().y() >= -4 && frame.pos().y() <= 0,
                 qPrintable(QString::number(frame.pos().y())));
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

    // A notice sits beside the clock, which goes on ticking, until it is replaced or cleared.
    void noticeStaysBesideTheClock()
    {
        TempAliases aliases;
        aliases.addAgency();
        MainFrame frame(RowDesk);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        StatusBar *bar = frame.deskStatusBar();
        frame.ShowNotice("Registrata con il numero 00045");
        const QString clock = bar->panel(2)->text();
        QTRY_VERIFY_WITH_TIMEOUT(bar->panel(2)->text() != clock, 3000);
        QCOMPARE(bar->notice(), QString("Registrata con il numero 00045"));
        auto *notice = bar->findChild<QLabel *>("Avviso");
        QVERIFY(notice->isVisible());
        QVERIFY(bar->panel(2)->geometry().contains(
            notice->geometry().translated(bar->panel(2)->pos())));
        frame.ShowNotice(QString());
        QCOMPARE(bar->notice(), QString());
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
