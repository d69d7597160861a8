// The read-only search grid over a real table: cursor and selection in step, colours per cell,
// the choosing keys.

#include "runtime/controls/DataGrid.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/TempAliases.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace desk::controls;
using desk::store::FondoDat;
using desk::store::FondoDatLocale;
using desk::store::Table;
using desk::test::TempAliases;

namespace {

// Drives a DataGrid with key presses and mouse clicks over tables in temporary aliases, then
// compares the table's cursor, the grid's current row, its signals and its painted pixels. The
// tests bind a Table with setTable and then show the grid through showActive, so that the keys
// reach an active window. Record numbers count from 1 and grid rows from 0, so record 322 stands
// on row 321. The aliases are rebuilt before a test and dropped after it, so rows put in by one
// test don't reach the next.
const QColor Grey(0xE0, 0xE0, 0xE0);
const QColor LightBlue(0xD2, 0xD2, 0xFF);
const QColor Navy(0, 0, 0x80);

// The order fixes the model's column numbers: Descrizione is column 2 in the index calls of the
// tests.
QList<GridColumn> accountColumns()
{
    return {{"Mastro", "Mastro", 35, Qt::AlignRight | Qt::AlignVCenter},
            {"Conto", "Conto", 60},
            {"Descrizione", "Descrizione", 200}};
}

// The small fixed size keeps 500 rows from fitting, so reaching a far row needs scrolling. Returns
// false if the window does not become active in time, which callers check with QVERIFY.
bool showActive(QWidget &w)
{
    w.resize(360, 240);
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

class DataGridTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row too, so the cases of choosingKeys don't
    // share a table.
    void init()
    {
        m_aliases = std::make_unique<TempAliases>();
        // 500 accounts: mastri 10 to 14, conti 000000 to 000099.
        m_aliases->exec(
            FondoDat,
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
            "INSERT INTO PianoConti (Mastro, Conto, Descrizione, Tipo) "
            "SELECT printf('%02d', 10 + i / 100), printf('%06d', i % 100), "
            "'CONTO ' || i, 'A' FROM n");
    }
    void cleanup() { m_aliases.reset(); }

    void cursorAndSelectionInStep()
    {
        Table accounts(FondoDat, "PianoConti");
        accounts.open();
        DataGrid grid;
        grid.setTable(&accounts, accountColumns());
        QVERIFY(showActive(grid));
        QCOMPARE(grid.model()->rowCount(), 500);
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QString("CONTO 0"));
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QString("Mastro"));

        // The program moves the cursor: the selection follows, far down the table.
        QVERIFY(accounts.locate("Descrizione", "CONTO 321"));
        // The descriptions start at CONTO 0, hence CONTO 321 is the 322nd record.
        QCOMPARE(accounts.recNo(), 322);
        QCOMPARE(grid.currentIndex().row(), 321);
        // For i = 321 the insert gives Mastro 10 + 321 / 100 = 13 and Conto 321 % 100 = 21, padded
        // to six digits.
        QCOMPARE(grid.model()->index(321, 1).data().toString(), QString("000021"));

        // The operator moves the selection: the cursor follows.
        QTest::keyClick(&grid, Qt::Key_Down);
        // One step down from record 322; both the position and the field value are checked, so a
        // cursor moved without loading its row would show.
        QCOMPARE(accounts.recNo(), 323);
        QCOMPARE(accounts.fieldByName("Descrizione").asString(), QString("CONTO 322"));
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(accounts.recNo(), 1);
        QCOMPARE(accounts.fieldByName("Mastro").asString(), QString("10"));
    }

    // Rows that go in pairs: the table's scroll rule keeps the cursor on the first row of a
    // pair, and the selection shows where the rule put it.
    void followsTheTablesScrollRules()
    {
        // Integer division gives the codes 1, 1, 2, 2, 3, 3: records 1-2, 3-4 and 5-6 are the
        // pairs.
        for (int i = 1; i <= 6; ++i)
            m_aliases->insert("RicercaCausaliCoge", {{"Codice", QString::number((i + 1) / 2)}});
        Table reasons(FondoDatLocale, "RicercaCausaliCoge");
        int before = 0;
        // Remembers where a move starts, which is how afterScroll tells a move down from a move
        // up.
        reasons.beforeScroll = [&](Table &t) { before = t.recNo(); };
        reasons.afterScroll = [&](Table &t) {
            // Odd records are the first of a pair, where the cursor may rest. This also ends the
            // nested call made by the next() or prior() below, which lands on an odd record.
            if (t.isEditing() || t.recNo() % 2 != 0)
                return;
            // Going down onto the second row of a pair carries on to the next pair; going up onto
            // it carries on to the first row of the same pair.
            if (t.recNo() > before)
                t.next();
            if (t.recNo() < before)
                t.prior();
        };
        // The handlers are in place before the table opens and before the grid is bound to it.
        reasons.open();
        DataGrid grid;
        grid.setTable(&reasons, {{"Codice", "Cod."}});
        QVERIFY(showActive(grid));

        // From record 1 the key leads to 2, and the rule pushes on to 3, which is row 2. The grid
        // must show the final place, not the one the key asked for.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(reasons.recNo(), 3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.currentIndex().row(), 4);
        // From record 5 the key leads to 4, and the rule goes back to 3.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(reasons.recNo(), 3);
        QCOMPARE(grid.currentIndex().row(), 2);
    }

    // Reasons alternate grey and light blue by pairs of rows; the selected row keeps its
    // background and gets navy text.
    void coloursPerCell()
    {
        for (int i = 1; i <= 6; ++i)
            m_aliases->insert("RicercaCausaliCoge", {{"Codice", QString::number(i)}});
        Table reasons(FondoDatLocale, "RicercaCausaliCoge");
        reasons.open();
        DataGrid grid;
        grid.setTable(&reasons, {{"Codice", "Cod.", 80}, {"Descrizione", "Descrizione", 120}});
        // Keeps the arguments of the colour calls, so the test can check what the grid asked as
        // well as what it painted.
        QList<std::tuple<int, int, bool>> asked;
        grid.setCellColors(
            [&](int recNo, int column, bool selected, QColor &background, QColor &text) {
                asked << std::tuple{recNo, column, selected};
                // Records 3 and 4 are light blue: (3 + 1) % 4 and 4 % 4 are both 0. Records 1, 2,
                // 5 and 6 meet neither condition and are grey.
                background = (recNo % 4 == 0 || (recNo + 1) % 4 == 0) ? LightBlue : Grey;
                if (selected)
                    text = Navy;
            });
        QVERIFY(showActive(grid));
        // Selects a light blue row, so a selection colour painted over the cell's own background
        // would fail the pixel check.
        QVERIFY(reasons.moveTo(3));

        const QImage image = grid.viewport()->grab().toImage();
        const QList<QColor> expected{Grey, Grey, LightBlue, LightBlue, Grey, Grey};
        for (int row = 0; row < 6; ++row) {
            // Descrizione was left unset in these rows, so a point 3 pixels inside the right edge
            // shows background and no text.
            const QRect cell = grid.visualRect(grid.model()->index(row, 1));
            QCOMPARE(image.pixelColor(cell.right() - 3, cell.center().y()), expected[row]);
        }
        // The handler gets the record number, not the row: record 3 is row 2. The selected flag is
        // true for the cursor's record and false for record 4.
        QVERIFY(asked.contains(std::tuple{3, 0, true}));
        QVERIFY(asked.contains(std::tuple{4, 1, false}));
    }

    // chosen and escaped are how many times the signal must come. The arrow row makes sure that
    // just moving gives neither.
    void choosingKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("escaped");
        QTest::newRow("enter") << "enter" << 1 << 0;
        QTest::newRow("double click") << "double click" << 1 << 0;
        QTest::newRow("esc") << "esc" << 0 << 1;
        QTest::newRow("arrow") << "down" << 0 << 0;
    }

    void choosingKeys()
    {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        QFETCH(int, escaped);
        Table accounts(FondoDat, "PianoConti");
        accounts.open();
        DataGrid grid;
        grid.setTable(&accounts, accountColumns());
        // The spies listen before the grid is shown, so a signal sent by mere showing would be
        // counted as well.
        QSignalSpy chosenSpy(&grid, &DataGrid::chosen);
        QSignalSpy escapeSpy(&grid, &DataGrid::escapePressed);
        QVERIFY(showActive(grid));

        if (action == "enter")
            QTest::keyClick(&grid, Qt::Key_Return);
        else if (action == "esc")
            QTest::keyClick(&grid, Qt::Key_Escape);
        else if (action == "down")
            QTest::keyClick(&grid, Qt::Key_Down);
        else {
            // A real double click starts with a click.
            const QPoint row2 = grid.visualRect(grid.model()->index(1, 0)).center();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, row2);
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row2);
        }
        // A count of exactly 1 for the double click also means that its leading click does not
        // choose by itself.
        QCOMPARE(chosenSpy.count(), chosen);
        QCOMPARE(escapeSpy.count(), escaped);
        // Grid row 1 is record 2: the choice must find the cursor on the row that was clicked.
        if (action == "double click")
            QCOMPARE(accounts.recNo(), 2);
    }
};

QTEST_MAIN(DataGridTest)
#include "tst_datagrid.moc"
