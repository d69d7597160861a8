// The next working day opened from the closing window with F7, on each engine: the day after
// proposed, a later one typed, an earlier or the same refused; desks 1, 2 and 3 moved together and
// only once each of them is closed, desks 4 and 9 on their own; and a registration typed in
// rowdesk before the move posted onto the new day, the operator told the date it got.

#include "closedesk/DayClosingWindow.h"
#include "closedesk/RecordedClosing.h"
#include "posting/RegistrationPosting.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Query.h"
#include "runtime/suite/CashDesk.h"
#include "tests/rowdesk/RowDeskFixture.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"

#include <QLabel>
#include <QtTest>

using desk::closedesk::DayClosingWindow;
using desk::test::ModalAnswerer;
using desk::test::RowDeskFixture;
using desk::test::TempAliases;
using Engine = TempAliases::Engine;

namespace {

// Desks 1, 2 and 3 share the first date and desk 4 has the second, ten days earlier, so a move
// that touched the wrong date would show. The texts expected below spell 14/12/2024 and 15/12/2024
// out as literals, so a change here has to be carried into them.
const QDate WorkingDay(2024, 12, 14); // TempAliases' agency: DataDiLavoro
const QDate DeskFourDay(2024, 12, 4); // DataCassa4

// A cash entry on the desk's working date, posted as the programs post it.
void post(int desk)
{
    // Date and number are asked for at every call rather than passed in, so an entry posted after
    // a closing takes whatever the desk has at that moment.
    desk::posting::Registration r;
    r.desk = desk;
    r.date = desk::suite::workingDate(desk);
    r.shownNumber = desk::suite::nextRegistrationNumber(desk);
    r.reason = QStringLiteral("VS01");
    r.agent = QStringLiteral("12");
    r.description = QStringLiteral("VERSAMENTO");
    r.total = 50.0;
    r.euroRate = 1936.27;
    // The column row, the total and the drawer's cash all carry the same 50.0; change them
    // together.
    r.columnRows = {{QStringLiteral("AGEN"), QStringLiteral("00000000"),
                     QStringLiteral("0000000000"), QStringLiteral("VERSAMENTO"), 50.0, 0.0,
                     QString(), QStringLiteral("VS01")}};
    r.settlement.drawer.cashEuro = 50.0;
    desk::posting::postRegistration(r);
}

// Records the closing directly for the desk's present working date, with an empty last argument,
// so a row can set up a closed desk without driving the window through a count.
void closeDay(int desk)
{
    desk::closedesk::RecordedClosing::record(desk, desk::suite::workingDate(desk), {});
}

// Reads the date stored in Movimenti, not the one a screen shows. With no matching row it returns
// a null QDate, which differs from any real day, so the caller's comparison fails.
QDate registrationDate(int desk, int number)
{
    desk::store::Query row(QString::fromLatin1(desk::store::FondoDat),
                           QStringLiteral("SELECT DataRegistrazione FROM Movimenti WHERE Cassa = "
                                          ":Cassa AND NumeroRegistrazione = :Numero"));
    row.bind(QStringLiteral("Cassa"), desk);
    row.bind(QStringLiteral("Numero"), number);
    row.open();
    const QDate date =
        row.onRow() ? row.value(QStringLiteral("DataRegistrazione")).toDate() : QDate();
    // The value has been copied into date by now; the row is not read after the close.
    row.close();
    return date;
}

} // namespace

// Each test slot takes its rows from the slot of the same name ending in _data. The class carries
// Q_OBJECT inside a .cpp, which is why the .moc file is included at the bottom.
class TestNextDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Seven cases, each run on both engines. The values streamed into a row must follow the order
    // of the columns declared here, and the fetches in the test use the same names and types.
    void opensTheNextDay_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("desk");
        QTest::addColumn<QList<int>>("posted");      // a registration each, on the working day
        QTest::addColumn<QList<int>>("closed");      // then their days closed
        QTest::addColumn<QList<int>>("postedAfter"); // then another registration each
        // Digits only, day first: 18122024 is read as 18/12/2024.
        QTest::addColumn<QString>("typed");          // over the date proposed; empty: proposed
        QTest::addColumn<QString>("refusal");        // empty: the day moves
        QTest::addColumn<QDate>("sharedDate");       // DataDiLavoro afterwards
        QTest::addColumn<QDate>("deskFourDate");     // DataCassa4 afterwards
        // Names desk 1, so it fits only rows that work on desk 1, as both rows using it do.
        const QString laterThan = QStringLiteral("La nuova giornata deve venire dopo il "
                                                 "14/12/2024, la data di lavoro della cassa 1.");
        for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            const char *on = engine == Engine::Sqlite ? " SQLite" : " PostgreSQL";
            // Streams the engine, the first column, and hands back a pointer to the row, since
            // QTestData cannot be copied; the caller dereferences it and goes on from the desk
            // column.
            const auto row = [&](const char *name) {
                return &(QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(on)))
                         << engine);
            };
            *row("desk 1 closed, the day after")
                << 1 << QList<int>{1} << QList<int>{1} << QList<int>{} << QString() << QString()
                << WorkingDay.addDays(1) << DeskFourDay;
            *row("an empty day, a later date typed")
                << 1 << QList<int>{} << QList<int>{} << QList<int>{} << "18122024" << QString()
                << QDate(2024, 12, 18) << DeskFourDay;
            *row("desk 1 closed, desk 2 not")
                << 1 << QList<int>{1, 2} << QList<int>{1} << QList<int>{} << QString()
                << QStringLiteral("La cassa 2 ha registrazioni del 14/12/2024 dopo l'ultima "
                                  "chiusura: le casse 1, 2 e 3 hanno la stessa data di lavoro, "
                                  "che passa al giorno successivo solo quando sono chiuse tutte.")
                << WorkingDay << DeskFourDay;
            *row("desk 1 posted after its closing")
                << 1 << QList<int>{1} << QList<int>{1} << QList<int>{1} << QString()
                << QStringLiteral("La cassa 1 ha registrazioni del 14/12/2024 dopo l'ultima "
                                  "chiusura: contare il cassetto e registrare la chiusura (F3, "
                                  "F9) prima di passare al giorno successivo.")
                << WorkingDay << DeskFourDay;
            *row("desk 4 alone, desk 1 not closed")
                << 4 << QList<int>{1, 4} << QList<int>{4} << QList<int>{} << QString() << QString()
                << WorkingDay << DeskFourDay.addDays(1);
            *row("an earlier date refused") << 1 << QList<int>{} << QList<int>{} << QList<int>{}
                                            << "13122024" << laterThan << WorkingDay << DeskFourDay;
            *row("the same date refused") << 1 << QList<int>{} << QList<int>{} << QList<int>{}
                                          << "14122024" << laterThan << WorkingDay << DeskFourDay;
        }
    }
    void opensTheNextDay()
    {
        QFETCH(Engine, engine);
        QFETCH(int, desk);
        QFETCH(QList<int>, posted);
        QFETCH(QList<int>, closed);
        QFETCH(QList<int>, postedAfter);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QDate, sharedDate);
        QFETCH(QDate, deskFourDate);
        DESK_SKIP_WITHOUT_SERVER(engine);
        // Has to exist before any desk date is read or entry posted, and stays in scope until the
        // window is gone.
        RowDeskFixture f(QStringLiteral("NO"), engine);
        // The three loops run in this order on purpose: desk 1 in all three lists gives an entry,
        // its closing, then an entry the closing does not cover, which is what the refusal to
        // count again depends on.
        for (int each : posted)
            post(each);
        for (int each : closed)
            closeDay(each);
        for (int each : postedAfter)
            post(each);
        // Taken before F7, as the starting point for the proposal and the notice: 14/12/2024 for
        // desk 1, 04/12/2024 for desk 4.
        const QDate from = desk::suite::workingDate(desk);

        DayClosingWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("lbLegenda"))
                    ->text()
                    .contains(QStringLiteral("F7 = Giorno successivo")));
        QWidget *deskBox = window.findChild<QWidget *>(QStringLiteral("edCassa"));
        deskBox->setFocus();
        // Selects the desk number already in the box so that the typed one replaces it instead of
        // being added to it.
        QTest::keyClick(deskBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(deskBox, QString::number(desk));

        QString proposed;
        ModalAnswerer answers;
        // Queued before F7 is pressed, because the dialog is modal and has to be answered while
        // that key press is still being handled.
        answers.then([&](QWidget *dialog) {
            auto *box =
                dialog->findChild<desk::controls::DateEdit *>(QStringLiteral("nextDateBox"));
            QVERIFY(box);
            // Read before anything is typed over it, so the proposal is checked in every row, also
            // where another date is entered.
            proposed = box->text();
            if (!typed.isEmpty()) {
                box->selectAll();
                QTest::keyClicks(box, typed);
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        // Independent of the date typed: the row that enters 18/12/2024 must still have been
        // offered 15/12/2024.
        QCOMPARE(proposed, from.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        // Dates are compared before the refusal branch, so a refused row also proves that nothing
        // moved. In the desk 4 row, desk 4 goes to 05/12/2024 while 1, 2 and 3 stay on 14/12/2024.
        QCOMPARE(desk::suite::workingDate(1), sharedDate);
        QCOMPARE(desk::suite::workingDate(4), deskFourDate);
        for (int sharing : {2, 3})
            QCOMPARE(desk::suite::workingDate(sharing), sharedDate);
        if (!refusal.isEmpty()) {
            // The date dialog is the first box seen and the refusal the second, hence index 1
            // below.
            QVERIFY(answers.waitForCount(2));
            QCOMPARE(answers.seen().at(1).text, refusal);
            return;
        }
        QCOMPARE(answers.seen().size(), 1); // the date asked, nothing refused
        const QDate to = desk::suite::workingDate(desk);
        QVERIFY(to > from);
        QCOMPARE(window.findChild<desk::controls::DateEdit *>(QStringLiteral("edData"))->date(),
                 to);
        // Any desk but 4 is expected to be announced as the group of three, for instance "Casse 1,
        // 2 e 3: giornata di lavoro passata dal 14/12/2024 al 15/12/2024."; a row for another desk
        // on its own would need its wording here.
        QCOMPARE(window.deskStatusBar()->notice(),
                 QStringLiteral("%1: giornata di lavoro passata dal %2 al %3.")
                     .arg(desk == 4 ? QStringLiteral("Cassa 4") : QStringLiteral("Casse 1, 2 e 3"),
                          from.toString(QStringLiteral("dd/MM/yyyy")),
                          to.toString(QStringLiteral("dd/MM/yyyy"))));
        // The status bar shows the workstation's desk, which is desk 1.
        QCOMPARE(
            window.deskStatusBar()->panel(1)->text(),
            QStringLiteral("Cassa 1 - %1").arg(sharedDate.toString(QStringLiteral("dd/MM/yyyy"))));
    }

    // A registration typed before the day moved on is posted onto the new day, not onto the day
    // closed, and the operator is told the date it got.
    void screenOpenAcrossTheMove_data() { TempAliases::addEngineRows(); }
    void screenOpenAcrossTheMove()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        RowDeskFixture f(QStringLiteral("NO"), engine);
        f.typeHeader("VS01", "GIROCONTO", "12");
        // 50 on one side in the first row and 50 on the other in the third, so the two sides
        // balance.
        f.typeAmounts({{"50", ""}, {"", ""}, {"", "50"}});
        f.key(Qt::Key_F2); // squared: straight to confirmation
        // Fixes that the screen had taken the old day before the move; without it the notice
        // checked later would prove little.
        QCOMPARE(f.text("registrationDateLabel"), QStringLiteral("14/12/2024"));

        {
            // The inner scope destroys the closing window before work resumes in the registration
            // screen. The entry typed there is not posted yet, so desk 1 has nothing left to close
            // and the move is accepted.
            DayClosingWindow window;
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            ModalAnswerer answers; // the day after, as proposed
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            QCOMPARE(answers.seen().size(), 1);
        }
        QCOMPARE(desk::suite::workingDate(1), WorkingDay.addDays(1));

        // The closing window had taken activation, so the screen must be active again before F9 is
        // pressed.
        f.screen().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.screen()));
        f.key(Qt::Key_F9);
        // One row under number 42 shows the entry was posted once; its stored date is then checked
        // apart from what the operator is told.
        QCOMPARE(f.count("Movimenti", 42), 1);
        QCOMPARE(registrationDate(1, 42), WorkingDay.addDays(1));
        QCOMPARE(f.text("postingNoticeLabel"),
                 QStringLiteral("La giornata della cassa è passata nel frattempo al 15/12/2024: la "
                                "registrazione è stata registrata con la data 15/12/2024, non del "
                                "14/12/2024."));
        QCOMPARE(f.screen().deskStatusBar()->panel(1)->text(),
                 QStringLiteral("Cassa 1 - 15/12/2024"));
        // The next registration opens on the new day.
        QCOMPARE(f.text("registrationDateLabel"), QStringLiteral("15/12/2024"));
    }
};

DESK_TEST_MAIN(TestNextDay)

#include "tst_nextday.moc"
