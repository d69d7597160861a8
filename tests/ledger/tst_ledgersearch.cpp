// The reason search (two rows per reason, pair navigation, colours) and the chart-of-accounts
// search (filter from the typed codes, compared as text), opened from the accounting screen.

#include "LedgerFixture.h"

#include "ledger/LedgerEntryData.h"
#include "ledger/SearchGrid.h"
#include "runtime/controls/DataGrid.h"

#include <QtTest>

#include <memory>

using desk::controls::DataGrid;
using desk::store::Table;
using namespace desk::test;

namespace {

// Both searches end their title with this text. The run of blanks is part of it and has to match
// exactly.
const QString SearchCaption = "                       (INVIO Conferma - ESC Abbandona)";

DataGrid *grid(QWidget *search)
{
    return search->findChild<DataGrid *>();
}

// Records are counted from 1 and each reason takes two, so the reasons begin at rows 1, 3 and 5.
// Grid rows count from 0, which is why the tests add 1 before comparing the two.
int reasonRow()
{
    return openEntryData()->reasonSearch().recNo();
}

// The codes are joined in the order of the names, so the list passed in must run mastro, conto,
// sottoconto.
QString shownAccount(QWidget *screen, const QStringList &names)
{
    QString account;
    for (const QString &name : names)
        account += box(screen, name)->text();
    return account;
}

// The order serves two purposes: it builds the account in shownAccount, and mid(0, n) picks the
// first n boxes an operator would fill before pressing F4.
const QStringList PartitaBoxes{"partitaMastroBox", "partitaContoBox", "partitaSottocontoBox"};
const QStringList ContropartitaBoxes{"contropartitaMastroBox", "contropartitaContoBox",
                                     "contropartitaSottocontoBox"};

} // namespace

// The searches are modal windows opened from the accounting screen. A test queues what to do in
// the search, presses the key that opens it, and looks at the entry once that key press has
// returned.
class LedgerSearchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LedgerFixture> m_fixture;

    // Opens the reason search with F4 on the reason box and lets search act on it.
    void inReasonSearch(const std::function<void(QWidget *search)> &search,
                        QString *codeShown = nullptr, QVariant *codeStored = nullptr)
    {
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            // The action is queued before F4 because press comes back only after the search has
            // closed.
            answerer.then([&](QWidget *window) {
                search(window);
                // An action that chose a row with Return has closed the window already. Otherwise
                // ESC closes it here, so that the F4 press can finish.
                if (window->isVisible())
                    press(window, Qt::Key_Escape);
            });
            press(&screen, Qt::Key_F4);
            if (codeShown)
                *codeShown = box(&screen, "causaleBox")->text();
            // The entry is read inside the link, while its data module still exists.
            if (codeStored)
                *codeStored = openEntryData()->entry().value("Causale");
        });
    }

private Q_SLOTS:
    // Runs once, before the first fixture is built. QTEST_MAIN sets no locale of its own, so the
    // Italian one is made the default here.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init() { m_fixture = std::make_unique<LedgerFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void reasonSearchHasTwoRowsPerReason()
    {
        // Opening the screen is enough to fill the search table, so the callback does nothing.
        m_fixture->link([](QDialog &, ModalAnswerer &) {});
        QCOMPARE(LedgerFixture::rows("Coge").size(), 0);
        const auto rows = LedgerFixture::rows("RicercaCausaliCoge");
        QList<QStringList> shown;
        for (const Table::Row &row : rows) {
            QStringList fields;
            for (const QVariant &value : row)
                fields << value.toString();
            shown << fields;
        }
        // The first row of a reason carries its code and the partita; the second leaves the first
        // three columns blank and carries the contropartita. R01 shows 20010000 as the reason
        // holds it, with no agent filled in. That account and 99990001 are not in the chart, and
        // the search marks them "Libero ..".
        const QList<QStringList> expected{
            {"R01", "01", "INCASSO DA AGENTE", "d", "20010000", "Libero .."},
            {"", "", "", "a", "20020001", "PREMI INCASSATI"},
            {"R02", "02", "VERSAMENTO BANCA", "a", "10000001", "BANCA POPOLARE"},
            {"", "", "", "d", "05010001", "CASSA CONTANTI"},
            {"R03", "01", "GIROCONTO", "d", "99990001", "Libero .."},
            {"", "", "", "a", "21000001", "PROVVIGIONI"},
        };
        QCOMPARE(shown, expected);
    }

    // Keys step from one reason to the next, along rows 1, 3 and 5. Down from row 5 has no further
    // reason to go to and stops on row 6, whose code is blank, so Return there yields an empty
    // reason. Up from row 6 goes back to row 5.
    void keysMoveByReason_data()
    {
        QTest::addColumn<QString>("keys"); // D = down, U = up
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::newRow("start") << "" << 1 << "R01";
        QTest::newRow("down") << "D" << 3 << "R02";
        QTest::newRow("down twice") << "DD" << 5 << "R03";
        QTest::newRow("down from the last reason") << "DDD" << 6 << "";
        QTest::newRow("down, up") << "DU" << 1 << "R01";
        QTest::newRow("down twice, up") << "DDU" << 3 << "R02";
        QTest::newRow("up from the last row") << "DDDU" << 5 << "R03";
    }

    void keysMoveByReason()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(QString, code);
        int rowReached = 0, gridRow = 0;
        QString shown;
        QVariant stored;
        inReasonSearch(
            [&](QWidget *search) {
                for (const QChar key : keys)
                    press(search, key == 'D' ? Qt::Key_Down : Qt::Key_Up);
                // The position is taken before Return, because Return closes the search.
                rowReached = reasonRow();
                gridRow = grid(search)->currentIndex().row() + 1;
                press(search, Qt::Key_Return);
            },
            &shown, &stored);
        QCOMPARE(rowReached, row);
        // The table's cursor and the grid's highlighted row must agree, or Return would take a
        // different reason from the one on view.
        QCOMPARE(gridRow, row);
        QCOMPARE(shown, code);
        QCOMPARE(stored.toString(), code);
    }

    // A click on the second row of a reason is moved on in the direction of travel. From row 1,
    // row 4 leads to 5; from row 5, rows 4 and 2 lead back to 3 and 1. Row 6 has nothing after it,
    // so the click stays there.
    void clickMovesByReason_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("row");
        QTest::newRow("second row below: next reason") << 0 << 4 << 5;
        QTest::newRow("first row below") << 0 << 3 << 3;
        QTest::newRow("second row of the last reason") << 0 << 6 << 6;
        QTest::newRow("second row above: its own reason") << 2 << 2 << 1;
        QTest::newRow("second row just above") << 2 << 4 << 3;
    }

    void clickMovesByReason()
    {
        QFETCH(int, downs);
        QFETCH(int, clicked);
        QFETCH(int, row);
        int rowReached = 0, gridRow = 0;
        QString shown;
        QVariant stored;
        inReasonSearch(
            [&](QWidget *search) {
                for (int i = 0; i < downs; ++i)
                    press(search, Qt::Key_Down);
                DataGrid *g = grid(search);
                // The clicked row is counted from 1 and the model from 0. visualRect gives
                // viewport coordinates, so the click has to be sent to the viewport and not to the
                // grid.
                const QRect cell = g->visualRect(g->model()->index(clicked - 1, 2));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
                rowReached = reasonRow();
                gridRow = g->currentIndex().row() + 1;
            },
            &shown, &stored);
        QCOMPARE(rowReached, row);
        QCOMPARE(gridRow, row);
        // ESC leaves the entry as it was.
        QCOMPARE(shown, QString());
        QVERIFY(stored.isNull());
    }

    void reasonRowsAlternateColourByReason()
    {
        QList<QColor> backgrounds;
        QColor selectedText;
        QString title;
        inReasonSearch([&](QWidget *search) {
            title = search->windowTitle();
            // The colour rule is called directly, with no painting involved. It changes the two
            // colours passed in, so white and black are set beforehand to reveal a colour it
            // leaves alone.
            const DataGrid::CellColors &colours = grid(search)->cellColors();
            for (int recNo = 1; recNo <= 6; ++recNo) {
                QColor background(Qt::white), text(Qt::black);
                colours(recNo, 2, false, background, text);
                backgrounds << background;
            }
            QColor background(Qt::white);
            selectedText = Qt::black;
            // The third argument marks the row as selected; here the text colour is what counts.
            colours(1, 0, true, background, selectedText);
        });
        using desk::ledger::SearchBlue;
        using desk::ledger::SearchGrey;
        QCOMPARE(backgrounds, QList<QColor>({SearchGrey, SearchGrey, SearchBlue, SearchBlue,
                                             SearchGrey, SearchGrey}));
        QCOMPARE(selectedText, QColor(Qt::darkBlue));
        QCOMPARE(title, "Ricerca Causali Coge" + SearchCaption);
    }

    // The mastro is compared on its own and the conto together with the sottoconto, each as text
    // and not below what was typed. With 20, 01 and 0200 the second part is 010200: 20020001
    // passes with 020001, while 20010123 fails with 010123 and 21010001 with 010001. An apostrophe
    // sorts before the digits, so 1' lets 10 through but not 05.
    void accountSearchFromTypedCodes_data()
    {
        QTest::addColumn<QStringList>("boxes"); // the boxes of one side, up to the one with F4
        QTest::addColumn<QStringList>("codes"); // typed into them
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("field");
        QTest::newRow("mastro") << PartitaBoxes.mid(0, 1) << QStringList{"20"}
                                << QStringList{"20000001", "20010123", "20020001", "21000001",
                                               "21010001"}
                                << "Conto";
        QTest::newRow("mastro and conto, as text")
            << PartitaBoxes.mid(0, 2) << QStringList{"20", "01"}
            << QStringList{"20010123", "20020001", "21010001"} << "Conto";
        QTest::newRow("mastro, conto and sottoconto")
            << ContropartitaBoxes << QStringList{"20", "01", "0200"} << QStringList{"20020001"}
            << "Contropartita";
        QTest::newRow("empty mastro: the whole chart")
            << ContropartitaBoxes.mid(0, 1) << QStringList{""}
            << QStringList{"05010001", "10000001", "20000001", "20010123",
                           "20020001", "21000001", "21010001"}
            << "Contropartita";
        QTest::newRow("apostrophe compared as it stands")
            << PartitaBoxes.mid(0, 1) << QStringList{"1'"}
            << QStringList{"10000001", "20000001", "20010123", "20020001", "21000001", "21010001"}
            << "Conto";
        QTest::newRow("apostrophe in the conto")
            << PartitaBoxes.mid(0, 2) << QStringList{"20", "0'"}
            << QStringList{"20000001", "20010123", "20020001", "21000001", "21010001"} << "Conto";
        QTest::newRow("nothing listed: empty code")
            << PartitaBoxes.mid(0, 1) << QStringList{"99"} << QStringList{} << "Conto";
    }

    // Return takes the first account listed, puts it in the boxes and the entry, and must leave
    // the other side as R02 proposed it.
    void accountSearchFromTypedCodes()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, listed);
        QFETCH(QString, field);
        const bool contropartita = field == "Contropartita";
        QStringList shownRows;
        QString title, stored, otherSide, shown;
        bool unfilteredAfter = false;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            type(&screen, "R02");
            enterTo(&screen, boxes.first());
            for (int i = 0; i < boxes.size(); ++i) {
                if (i > 0)
                    press(&screen, Qt::Key_Return);
                // R02 has already filled the box, and typing nothing would leave that code in
                // place. Backspace empties it.
                if (codes[i].isEmpty())
                    press(&screen, Qt::Key_Backspace);
                else
                    type(&screen, codes[i]);
            }
            answerer.then([&](QWidget *search) {
                title = search->windowTitle();
                Table &chart = openEntryData()->chart();
                // Read while the search is open, so these are the accounts that passed the filter.
                // The first two columns joined give the full code.
                for (const Table::Row &row : chart.peekRows(1, chart.recordCount()))
                    shownRows << row[0].toString() + row[1].toString();
                press(search, Qt::Key_Return);
            });
            press(&screen, Qt::Key_F4);
            stored = openEntryData()->entry().value(field).toString();
            shown = shownAccount(&screen, contropartita ? ContropartitaBoxes : PartitaBoxes);
            otherSide = shownAccount(&screen, contropartita ? PartitaBoxes : ContropartitaBoxes);
            Table &chart = openEntryData()->chart();
            // The chart is shared with the rest of the entry, so the filter has to be gone after
            // the search and all seven accounts back.
            unfilteredAfter = chart.filter().isEmpty() && chart.recordCount() == 7;
        });
        QCOMPARE(title, "Ricerca Codici Piano Conti" + SearchCaption);
        QCOMPARE(shownRows, listed);
        // value(0) gives an empty string when nothing is listed. Return on an empty search is
        // therefore expected to blank the account.
        const QString chosen = listed.value(0);
        QCOMPARE(stored, chosen);
        QCOMPARE(shown, chosen);
        QCOMPARE(otherSide, contropartita ? QString("10000001") : QString("05010001"));
        QVERIFY(unfilteredAfter);
    }

    // The search is left with ESC, and the contropartita proposed by R02 must remain both in the
    // entry and in the boxes.
    void escapeInAccountSearchKeepsEntry()
    {
        QString stored, shown;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            type(&screen, "R02");
            enterTo(&screen, "contropartitaMastroBox");
            answerer.thenKey(Qt::Key_Escape);
            press(&screen, Qt::Key_F4);
            stored = openEntryData()->entry().value("Contropartita").toString();
            shown = shownAccount(&screen, ContropartitaBoxes);
        });
        QCOMPARE(stored, QString("05010001"));
        QCOMPARE(shown, QString("05010001"));
    }
};

QTEST_MAIN(LedgerSearchTest)
#include "tst_ledgersearch.moc"
