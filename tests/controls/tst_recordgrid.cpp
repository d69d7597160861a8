// The record grid's row behaviour over a real work table: posting on leaving a changed row,
// dropping an untouched new row, appending past the last row only when allowed, never deleting.

#include "runtime/controls/DbEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/TempAliases.h"

#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace desk::controls;
using desk::store::FondoDatLocale;
using desk::store::Table;
using desk::test::TempAliases;

namespace {

// One column of AssegniTmp, row by row, as stored.
QStringList storedColumn(const QString &field)
{
    QSqlQuery q(desk::store::Database::of(FondoDatLocale).connection());
    q.exec(QStringLiteral("SELECT %1 FROM AssegniTmp ORDER BY RecId").arg(field));
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// A cheque list: a box outside the grid, then the grid with amount, ABI and CAB per row. The
// table's row events are logged.
struct ChequeList
{
    QWidget window;
    Edit *outside;
    RecordGrid *grid;
    DbEdit *amount, *abi, *cab;
    Table table{FondoDatLocale, "AssegniTmp"};
    QStringList events;
    bool refusePost = false;

    explicit ChequeList(int visibleRows = 4)
    {
        auto *layout = new QVBoxLayout(&window);
        outside = new Edit(&window);
        grid = new RecordGrid(&window);
        layout->addWidget(outside);
        layout->addWidget(grid);
        grid->setRowHeight(30);
        grid->setVisibleRows(visibleRows);
        amount = new DbEdit(grid->rowPanel());
        abi = new DbEdit(grid->rowPanel());
        cab = new DbEdit(grid->rowPanel());
        amount->setGeometry(4, 3, 100, 24);
        abi->setGeometry(110, 3, 60, 24);
        cab->setGeometry(176, 3, 70, 24);
        table.onNewRecord = [this](Table &) { events << "newRecord"; };
        table.beforePost = [this](Table &) {
            events << "beforePost";
            return !refusePost;
        };
        table.afterPost = [this](Table &) { events << "afterPost"; };
        table.open();
        amount->bind(&table, "ImportoEuro");
        abi->bind(&table, "ABI");
        cab->bind(&table, "CAB");
        grid->setTable(&table);
    }

    // Shown with the cursor on row recNo and the focus in box.
    bool start(int recNo, QWidget *box)
    {
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window) || !table.moveTo(recNo))
            return false;
        box->setFocus();
        events.clear();
        return box->hasFocus();
    }

    // A point of the grid on row recNo, in the middle of box.
    QPoint pointOn(int recNo, QWidget *box)
    {
        const int current = table.recNo();
        const QPoint panelTop = grid->rowPanel()->geometry().topLeft();
        return panelTop + QPoint(0, (recNo - current) * grid->rowHeight()) +
               box->geometry().center();
    }

    void leave(const QString &how, int clickRow = 1)
    {
        if (how == "down")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        else if (how == "up")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        else if (how == "tab from last box") {
            cab->setFocus();
            QTest::keyClick(cab, Qt::Key_Tab);
        } else if (how == "enter from last box") {
            cab->setFocus();
            QTest::keyClick(cab, Qt::Key_Return);
        } else if (how == "click")
            QTest::mouseClick(grid, Qt::LeftButton, {}, pointOn(clickRow, abi));
    }
};

} // namespace

Q_DECLARE_METATYPE(Table::State)

class RecordGridTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        m_aliases = std::make_unique<TempAliases>();
        for (const auto &[abi, amount] : {std::pair{"1111", 10.0}, {"2222", 20.0}, {"3333", 30.0}})
            m_aliases->insert("AssegniTmp",
                              {{"ABI", abi}, {"CAB", "00000"}, {"ImportoEuro", amount}});
    }
    void cleanup() { m_aliases.reset(); }

    void leavingAChangedRowPostsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QString>("focusAfter");

        QTest::newRow("down") << "down" << 3 << "abi";
        QTest::newRow("up") << "up" << 1 << "abi";
        QTest::newRow("tab from the last box") << "tab from last box" << 3 << "amount";
        QTest::newRow("enter from the last box") << "enter from last box" << 3 << "amount";
        QTest::newRow("click on another row") << "click" << 1 << "abi";
    }

    void leavingAChangedRowPostsIt()
    {
        QFETCH(QString, how);
        QFETCH(int, rowAfter);
        QFETCH(QString, focusAfter);

        ChequeList list;
        QVERIFY(list.start(2, list.abi));
        QTest::keyClicks(list.abi, "9999");
        list.leave(how);

        QCOMPARE(storedColumn("ABI"), (QStringList{"1111", "9999", "3333"}));
        QCOMPARE(list.events, (QStringList{"beforePost", "afterPost"}));
        QCOMPARE(list.table.recNo(), rowAfter);
        QCOMPARE(list.table.state(), Table::State::Browse);
        QCOMPARE(QApplication::focusWidget(), focusAfter == "abi" ? list.abi : list.amount);
        QCOMPARE(list.abi->text(), storedColumn("ABI").at(rowAfter - 1));
    }

    // Down on the last row appends a new row; left untouched it is dropped, never stored.
    void leavingAnUntouchedNewRowDropsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("up") << "up" << 3;
        QTest::newRow("click on another row") << "click" << 1;
    }

    void leavingAnUntouchedNewRowDropsIt()
    {
        QFETCH(QString, how);
        QFETCH(int, rowAfter);

        ChequeList list;
        QVERIFY(list.start(3, list.abi));
        QTest::keyClick(list.abi, Qt::Key_Down);
        QCOMPARE(list.table.state(), Table::State::Insert);
        QCOMPARE(list.table.recNo(), 4);
        QTest::keyClick(list.abi, Qt::Key_Down); // nothing after an untouched new row
        QCOMPARE(list.table.recNo(), 4);
        QCOMPARE(list.events, QStringList{"newRecord"});

        list.leave(how);
        QCOMPARE(list.table.state(), Table::State::Browse);
        QCOMPARE(list.table.recNo(), rowAfter);
        QCOMPARE(storedColumn("ABI"), (QStringList{"1111", "2222", "3333"}));
        QCOMPARE(list.events, QStringList{"newRecord"});
    }

    void pastTheLastRow_data()
    {
        QTest::addColumn<bool>("allowInsert");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QString>("focusAfter");

        QTest::newRow("down, insert allowed") << true << "down" << 4 << "abi";
        QTest::newRow("tab, insert allowed") << true << "tab from last box" << 4 << "amount";
        QTest::newRow("down, no insert") << false << "down" << 3 << "abi";
        // Without a row to go to, Tab wraps to the first box of the same row.
        QTest::newRow("tab, no insert") << false << "tab from last box" << 3 << "amount";
    }

    void pastTheLastRow()
    {
        QFETCH(bool, allowInsert);
        QFETCH(QString, how);
        QFETCH(int, rowAfter);
        QFETCH(QString, focusAfter);

        ChequeList list;
        list.grid->setAllowInsert(allowInsert);
        QVERIFY(list.start(3, list.abi));
        list.leave(how);

        QCOMPARE(list.table.recNo(), rowAfter);
        QCOMPARE(list.table.state(), allowInsert ? Table::State::Insert : Table::State::Browse);
        QCOMPARE(list.events, allowInsert ? QStringList{"newRecord"} : QStringList{});
        QCOMPARE(QApplication::focusWidget(), focusAfter == "abi" ? list.abi : list.amount);
        QCOMPARE(storedColumn("ABI").size(), 3);
    }

    // Lists whose row rules append the next row as soon as one is stored.
    void rulesThatAppendAfterAPost_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<Table::State>("stateAfter");
        QTest::addColumn<QStringList>("amounts");

        // The new row's Tab stores it; the appended row is the next one, ready for typing.
        QTest::newRow("new row") << 4 << 5 << Table::State::Insert
                                 << QStringList{"10", "20", "30", "55"};
        // A row in the middle: the appended row is dropped and the cursor goes to the next row.
        QTest::newRow("middle row")
            << 1 << 2 << Table::State::Browse << QStringList{"55", "20", "30"};
    }

    void rulesThatAppendAfterAPost()
    {
        QFETCH(int, startRow);
        QFETCH(int, rowAfter);
        QFETCH(Table::State, stateAfter);
        QFETCH(QStringList, amounts);

        ChequeList list;
        list.table.afterPost = [&list](Table &t) {
            list.events << "afterPost";
            t.append();
        };
        QVERIFY(list.start(std::min(startRow, 3), list.amount));
        if (startRow == 4)
            QTest::keyClick(list.amount, Qt::Key_Down);
        QTest::keyClicks(list.amount, "55");
        list.leave("tab from last box");

        QCOMPARE(storedColumn("ImportoEuro"), amounts);
        QCOMPARE(list.table.recNo(), rowAfter);
        QCOMPARE(list.table.state(), stateAfter);
        QCOMPARE(list.amount->text(),
                 stateAfter == Table::State::Insert ? QString() : QString("20,00"));
        QCOMPARE(QApplication::focusWidget(), list.amount);
    }

    void refusedPostKeepsTheRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("down") << "down";
        QTest::newRow("tab from the last box") << "tab from last box";
        QTest::newRow("click on another row") << "click";
    }

    void refusedPostKeepsTheRow()
    {
        QFETCH(QString, how);
        ChequeList list;
        list.refusePost = true;
        QVERIFY(list.start(2, list.abi));
        QTest::keyClicks(list.abi, "9999");
        list.leave(how);

        QCOMPARE(list.table.recNo(), 2);
        QCOMPARE(list.table.state(), Table::State::Edit);
        QCOMPARE(list.abi->text(), QString("9999"));
        QCOMPARE(storedColumn("ABI"), (QStringList{"1111", "2222", "3333"}));
        QVERIFY(list.grid->rowPanel()->isAncestorOf(QApplication::focusWidget()));
    }

    // Keys of a box reach the grid's handler before any filter of the box; the grid itself never
    // deletes a row.
    void keysReachTheGridFirst()
    {
        ChequeList list;
        QStringList seen;
        KeyFilter::install(list.grid, [&](QKeyEvent &key) {
            seen << "grid " + QKeySequence(key.key()).toString();
            return key.key() == Qt::Key_F2;
        });
        KeyFilter::installRelease(
            list.grid, [&](QKeyEvent &key) { seen << "up " + QKeySequence(key.key()).toString(); });
        struct BoxFilter : QObject
        {
            QStringList *seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    *seen << "box " + QKeySequence(static_cast<QKeyEvent *>(e)->key()).toString();
                return false;
            }
        } boxFilter;
        boxFilter.seen = &seen;
        QVERIFY(list.start(2, list.abi));
        list.abi->installEventFilter(&boxFilter);

        QTest::keyClick(list.abi, Qt::Key_F2);
        QTest::keyClick(list.abi, Qt::Key_X);
        QCOMPARE(seen, (QStringList{"grid F2", "up F2", "grid X", "box X", "up X"}));

        for (const auto modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
            QTest::keyClick(list.abi, Qt::Key_Delete, modifiers);
            QTest::keyClick(list.abi, Qt::Key_Down);
        }
        QCOMPARE(storedColumn("ABI").size(), 3);
    }

    // Tab runs through the row and on to the next; Shift+Tab back to the previous row's last
    // box. The grid is entered and left as one control.
    void tabbingAndGridEntry()
    {
        ChequeList list;
        QStringList log;
        FocusEvents::onEnter(list.grid, [&] { log << "enter grid"; });
        FocusEvents::onExit(list.grid, [&] { log << "exit grid"; });
        QVERIFY(list.start(1, list.outside));

        QTest::keyClick(list.outside, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list.amount);
        QTest::keyClick(list.amount, Qt::Key_Tab);
        QTest::keyClick(list.abi, Qt::Key_Tab);
        QTest::keyClick(list.cab, Qt::Key_Tab);
        QCOMPARE(list.table.recNo(), 2);
        QCOMPARE(QApplication::focusWidget(), list.amount);

        QTest::keyClick(list.amount, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(list.table.recNo(), 1);
        QCOMPARE(QApplication::focusWidget(), list.cab);
        QTest::keyClick(list.cab, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list.abi);

        list.outside->setFocus();
        QCOMPARE(log, (QStringList{"enter grid", "exit grid"}));

        // The program focusing the grid puts the focus in the row's first box.
        list.grid->setFocus();
        QCOMPARE(QApplication::focusWidget(), list.amount);
        list.outside->setFocus();
        QCOMPARE(log, (QStringList{"enter grid", "exit grid", "enter grid", "exit grid"}));
    }

    // The row in view follows the cursor; the other rows are painted from the table.
    void currentRowStaysInView()
    {
        for (int i = 4; i <= 8; ++i)
            m_aliases->insert("AssegniTmp", {{"ABI", QString::number(i).repeated(4)}});
        ChequeList list(3);
        QVERIFY(list.start(1, list.abi));
        const QRect area = list.grid->contentsRect();
        for (const int row : {8, 5, 1, 6}) {
            QVERIFY(list.table.moveTo(row));
            QVERIFY2(area.contains(list.grid->rowPanel()->geometry()),
                     qPrintable(QString::number(row)));
            QCOMPARE(list.abi->text(), storedColumn("ABI").at(row - 1));
        }
        // Row 6 sits at the bottom after moving down from the top: rows 4 and 5 are above it.
        QCOMPARE(list.grid->rowPanel()->geometry().top(), area.top() + 2 * list.grid->rowHeight());
        QTest::mouseClick(list.grid, Qt::LeftButton, {}, list.pointOn(4, list.abi));
        QCOMPARE(list.table.recNo(), 4);
        QVERIFY(!list.grid->grab().isNull());
    }
};

QTEST_MAIN(RecordGridTest)
#include "tst_recordgrid.moc"
