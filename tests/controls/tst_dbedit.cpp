// Entry boxes bound to a table field, the plain box and the date box, on a real work table.

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorText.h"
#include "tests/support/TempAliases.h"

#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace desk::controls;
using desk::store::FondoDatLocale;
using desk::store::Table;
using desk::test::bringText;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

// The first row of ColonneTmp as stored.
QVariant stored(const QString &field)
{
    // Reads with a query of its own and not through the Table under test, so it sees what was
    // posted and not a value still being edited. On failure it returns a text that matches none of
    // the expected values.
    QSqlQuery q(desk::store::Database::of(FondoDatLocale).connection());
    if (!q.exec(QStringLiteral("SELECT %1 FROM ColonneTmp ORDER BY RecId LIMIT 1").arg(field)) ||
        !q.next())
        return QStringLiteral("<no row>");
    return q.value(0);
}

// A window with a box between two plain boxes, over the first row of ColonneTmp.
template <typename Box> struct Form
{
    QWidget window;
    Table table{FondoDatLocale, "ColonneTmp"};
    // The three boxes belong to the window through their parent, which deletes them. The pointers
    // here are just for reach.
    Edit *before;
    Box *box;
    Edit *after;

    explicit Form(const QString &field)
    {
        auto *layout = new QVBoxLayout(&window);
        // The order of creation is the tab order: Tab goes from before to box to after, and
        // Shift+Tab from after back to box. The tests of arriving and leaving rely on it.
        before = new Edit(&window);
        box = new Box(&window);
        after = new Edit(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        // The table is opened before the box is bound, so the box has a first row to show from the
        // start.
        table.open();
        box->bind(&table, field);
    }

    // Leaves the focus in the box before the one under test, so that a test decides for itself how
    // the focus arrives. False means the window did not become active, and then key presses would
    // prove nothing.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        before->setFocus();
        return QTest::qWaitForWindowActive(&window) && before->hasFocus();
    }
};

} // namespace

class DbEditTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

private Q_SLOTS:
    // The texts expected below are written the Italian way, with a point between groups and a
    // comma before decimals, as in 1.234,50. Setting the locale here makes them independent of the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        // Runs before each test function and each of its data rows, so a posted value does not
        // reach the next case. The second row has no description, which lets a test move from a
        // filled box to an empty one.
        m_aliases = std::make_unique<TempAliases>();
        m_aliases->insert("ColonneTmp", {{"Visualizzazione", 1},
                                         {"Colonna", "RITA"},
                                         {"DescrizioneOperazione", "VECCHIA"},
                                         {"ColonnaEntrata", 1234.5},
                                         {"DataRegistrazione", QDate(2024, 3, 5)}});
        m_aliases->insert("ColonneTmp", {{"Visualizzazione", 2}, {"Colonna", "AGEN"}});
    }
    void cleanup() { m_aliases.reset(); }

    // Typing over the selected text puts the row into edit; a post takes what was typed, with
    // the box still focused; leaving the box shows the display format.
    void typedTextReachesTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("shownAfterExit");

        QTest::newRow("upper case") << "DescrizioneOperazione" << true << "rimborso spese"
                                    << QVariant("RIMBORSO SPESE") << "RIMBORSO SPESE";
        QTest::newRow("as typed") << "DescrizioneOperazione" << false << "Rimborso"
                                  << QVariant("Rimborso") << "Rimborso";
        // The field holds four characters, so "agenzia" stops at AGEN while it is being typed.
        QTest::newRow("field width")
            << "Colonna" << true << "agenzia" << QVariant("AGEN") << "AGEN";
        // Typed without the group point and with one decimal, stored as a number, and shown in the
        // display format once the box is left.
        QTest::newRow("amount") << "ColonnaEntrata" << false << "1234,5" << QVariant(1234.5)
                                << "1.234,50";
        // The x is dropped and the point is taken as the decimal separator, so "1x2.3" gives 12,3.
        // Shown after leaving, it is 12,30.
        QTest::newRow("amount refuses what is no number")
            << "ColonnaEntrata" << false << "1x2.3" << QVariant(12.3) << "12,30";
        QTest::newRow("integer") << "Visualizzazione" << false << "4a2" << QVariant(42) << "42";
    }

    void typedTextReachesTheField()
    {
        QFETCH(QString, field);
        QFETCH(bool, upperCase);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        QFETCH(QString, shownAfterExit);

        Form<DbEdit> form(field);
        form.box->setUpperCase(upperCase);
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        // Entering a box must not put the row into edit by itself. Otherwise walking through the
        // boxes with Tab would leave a change to post.
        QCOMPARE(form.table.state(), Table::State::Browse);

        // Tab has selected the old text, so the first key replaces it and the others follow. No
        // call to clear the box is needed.
        QTest::keyClicks(form.box, typed);
        QCOMPARE(form.table.state(), Table::State::Edit);
        // The focus is still in the box and no exit has taken place. The post itself has to fetch
        // the text typed so far, or the last entry would be lost when the operator saves without
        // leaving the box.
        QVERIFY(form.table.post());
        // Compared as text, so the type the database driver returns for the column does not
        // matter.
        QCOMPARE(stored(field).toString(), expected.toString());

        // The display format is checked after leaving, because while the box is being typed in it
        // shows the text as entered.
        QTest::keyClick(form.box, Qt::Key_Tab);
        QCOMPARE(form.box->text(), shownAfterExit);
    }

    // However the focus arrives, the whole text is selected, unless the box keeps its cursor.
    void selectAllOnEntry_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("selected");

        QTest::newRow("tab") << "tab" << true << true;
        QTest::newRow("shift+tab") << "backtab" << true << true;
        QTest::newRow("enter") << "enter" << true << true;
        QTest::newRow("by the program") << "program" << true << true;
        // A click says where the operator wants the cursor, so it must not select the text even
        // when selecting on entry is switched on.
        QTest::newRow("click places the cursor") << "click" << true << false;
        QTest::newRow("no select-all, tab") << "tab" << false << false;
        QTest::newRow("no select-all, by the program") << "program" << false << false;
    }

    void selectAllOnEntry()
    {
        QFETCH(QString, arrival);
        QFETCH(bool, selectAll);
        QFETCH(bool, selected);

        Form<DbEdit> form("ColonnaEntrata");
        form.box->setSelectAllOnEntry(selectAll);
        // Enter moves to the next box where this is asked for. It is set on the box that is left,
        // not on the one that is entered.
        FocusEvents::enterMovesOn(form.before);
        QVERIFY(form.show());
        QCOMPARE(form.box->text(), QString("1.234,50"));

        if (arrival == "tab")
            QTest::keyClick(form.before, Qt::Key_Tab);
        else if (arrival == "enter")
            QTest::keyClick(form.before, Qt::Key_Return);
        else if (arrival == "backtab") {
            form.after->setFocus();
            // This arrival starts from the box after, which therefore takes the focus first. Tab
            // with Shift then goes back to the box under test.
            QTest::keyClick(form.after, Qt::Key_Tab, Qt::ShiftModifier);
        } else if (arrival == "program")
            form.box->setFocus();
        else if (arrival == "click")
            QTest::mouseClick(form.box, Qt::LeftButton, {}, QPoint(4, form.box->height() / 2));

        // Checked before the selection: if the focus had not arrived, an empty selection would
        // look like success in the rows that expect none.
        QVERIFY(form.box->hasFocus());
        QCOMPARE(form.box->selectedText(), selected ? form.box->text() : QString());
    }

    // The box writes its text before the screen's exit handler runs, which reads the field.
    void exitWritesBeforeTheScreenHandler()
    {
        Form<DbEdit> form("ColonnaEntrata");
        // A value the field does not take in this test, so a handler that did not run is told
        // apart from one that read a wrong amount.
        double seenByHandler = -1;
        // The handler reads the field and not the box. It gets 77 only if the box has already
        // written its text by then; in the opposite order it would read the old 1234.5.
        FocusEvents::onExit(
            form.box, [&] { seenByHandler = form.table.fieldByName("ColonnaEntrata").asFloat(); });
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTest::keyClicks(form.box, "77");
        QTest::keyClick(form.box, Qt::Key_Tab);
        QCOMPARE(seenByHandler, 77.0);
        QCOMPARE(form.table.state(), Table::State::Edit); // leaving a box does not post
    }

    // A text refused on leaving the box, by the field's conversion or by the screen's own check
    // of what the box stored: the error box tells why, the field keeps the value it had, and the
    // operator stays in the box, which shows what the field holds, to type it again.
    void refusedTextKeepsFieldAndFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("screenRefuses");
        // The value as the field holds it and the text as the box displays it are separate
        // columns, because an amount differs in the two: 1234.5 is kept, 1.234,50 is shown.
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("shown");
        // The characters of "1-2" are let through while typing, but together they form no number.
        // The refusal therefore comes when the box is left and the text is converted.
        QTest::newRow("integer field") << "Visualizzazione"
                                       << "1-2" << false << "1"
                                       << "1";
        QTest::newRow("amount field") << "ColonnaEntrata"
                                      << "1-2" << false << "1234.5"
                                      << "1.234,50";
        // "12A" is a valid text for this field, so the box stores it and the screen's handler
        // refuses it afterwards. The old value has to be put back although the field had already
        // been changed.
        QTest::newRow("screen's check after the box stored it") << "DescrizioneOperazione"
                                                                << "12A" << true << "VECCHIA"
                                                                << "VECCHIA";
    }

    void refusedTextKeepsFieldAndFocus()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, screenRefuses);
        QFETCH(QString, kept);
        QFETCH(QString, shown);
        Form<DbEdit> form(field);
        if (screenRefuses)
            FocusEvents::onExit(form.box, [&] {
                // Throws just while the field holds the refused text. Once the old value is back
                // the handler passes, so the second Tab further down can leave the box.
                if (form.table.value(field).toString() == typed)
                    throw desk::store::StoreError("'" + typed + "' non è un valore intero valido",
                                                  desk::store::StoreError::Kind::Conversion);
            });
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTest::keyClicks(form.box, typed);
        // Has to exist before the Tab that leads to the refusal, so that it is there to answer the
        // error box when that opens.
        ModalAnswerer answers;
        QTest::keyClick(form.box, Qt::Key_Tab);
        // Waits, since the error box may open from the event loop after the key press has
        // returned.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).icon, QMessageBox::Critical);
        QVERIFY(answers.seen().at(0).text.startsWith("'" + typed + "' non è un valore"));
        QApplication::setActiveWindow(&form.window); // as the window system does once it closed
        QTRY_COMPARE(QApplication::focusWidget(), form.box);
        QCOMPARE(form.table.value(field).toString(), kept);
        QCOMPARE(form.box->text(), shown);
        // The old text is selected again, so the operator can type the new value straight over it.
        QCOMPARE(form.box->selectedText(), shown);

        // Nothing was typed since the refusal. Leaving again must not convert the refused text a
        // second time: the focus moves on and the number of messages stays at 1.
        QTest::keyClick(form.box, Qt::Key_Tab); // what the field holds leaves without a word
        QCOMPARE(QApplication::focusWidget(), form.after);
        QCOMPARE(answers.seen().size(), 1);
        // The post after a refusal has to succeed and store the old value, so no trace of the
        // refused text remains in the row.
        QVERIFY(form.table.post());
        QCOMPARE(stored(field).toString(), kept);
    }

    // A value set by the program repaints the box, and the box never writes back a text the
    // operator did not type.
    void programChangesAreShownAndKept()
    {
        Form<DbEdit> form("DescrizioneOperazione");
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        QCOMPARE(form.box->text(), QString("VECCHIA"));

        form.table.edit();
        // The box has the focus while the program changes the field. It has to show the new value
        // and forget the old text; otherwise the post would write VECCHIA over NUOVA.
        form.table.setValue("DescrizioneOperazione", "NUOVA");
        QCOMPARE(form.box->text(), QString("NUOVA"));
        QVERIFY(form.table.post());
        QCOMPARE(stored("DescrizioneOperazione").toString(), QString("NUOVA"));

        // The second row has no description, so the box must become empty. Going back shows
        // whether the empty text was written into either row on the way.
        form.table.next();
        QCOMPARE(form.box->text(), QString());
        form.table.prior();
        QCOMPARE(form.box->text(), QString("NUOVA"));
    }

    void boxesThatDoNotEdit_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("read-only box") << "box";
        QTest::newRow("read-only table") << "table";
        QTest::newRow("closed table") << "closed";
    }

    void boxesThatDoNotEdit()
    {
        QFETCH(QString, setting);
        Form<DbEdit> form("DescrizioneOperazione");
        // The setting is made before the window is shown, and the state and text are noted after
        // it. A closed table is in another state than an open one, so the test compares with what
        // was there and not with a fixed value.
        if (setting == "box")
            form.box->setReadOnly(true);
        else if (setting == "table")
            form.table.setReadOnly(true);
        else
            form.table.close();
        const auto stateBefore = form.table.state();
        const QString textBefore = form.box->text();
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTest::keyClicks(form.box, "ABC");
        // Deleting is tried as well as typing, as a box could refuse new characters and still let
        // the selected text be erased.
        QTest::keyClick(form.box, Qt::Key_Backspace);
        QCOMPARE(form.table.state(), stateBefore);
        QCOMPARE(form.box->text(), textBefore);
        // Read straight from the database, so it also works in the case where the table is closed.
        QCOMPARE(stored("DescrizioneOperazione").toString(), QString("VECCHIA"));
    }

    // The date box keeps a partial text for the screen to complete on exit, and writes the
    // completed or whole date into the field.
    void dateBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("completedByScreen");
        QTest::addColumn<QString>("expectedStored");
        QTest::addColumn<QString>("shown");

        // An invalid QDate in the second column stands for a screen that completes nothing. Here
        // the screen turns the "7" into 7 March 2024, and that date is both stored and shown.
        QTest::newRow("partial text completed by the screen")
            << "7" << QDate(2024, 3, 7) << "2024-03-07"
            << "07/03/2024";
        QTest::newRow("whole date typed") << "08/03/2024" << QDate() << "2024-03-08"
                                          << "08/03/2024";
        // An emptied box is no error: it clears the date, and the field read back as text is
        // empty.
        QTest::newRow("emptied") << "" << QDate() << ""
                                 << "";
    }

    void dateBox()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, completedByScreen);
        QFETCH(QString, expectedStored);
        QFETCH(QString, shown);

        Form<DateEdit> form("DataRegistrazione");
        // Tells the box to let a partial text pass on leaving. Without it the "7" would be refused
        // before the screen could complete it, as the next test shows for "5".
        form.box->setCompletedByScreen(true);
        QString textSeenOnExit;
        FocusEvents::onExit(form.box, [&] {
            // Noted before setDate() replaces it. The comparison below shows that the handler sees
            // exactly what was typed, "7" and not a date the box made of it.
            textSeenOnExit = form.box->text();
            if (completedByScreen.isValid())
                form.box->setDate(completedByScreen);
        });
        QVERIFY(form.show());
        QCOMPARE(form.box->text(), QString("05/03/2024"));
        QTest::keyClick(form.before, Qt::Key_Tab);
        // The old date is selected on entry, so one Backspace erases it whole. Typing an empty
        // text would press no key and leave the date in place.
        if (typed.isEmpty())
            QTest::keyClick(form.box, Qt::Key_Backspace);
        else
            QTest::keyClicks(form.box, typed);
        QTest::keyClick(form.box, Qt::Key_Tab);

        QCOMPARE(textSeenOnExit, typed);
        QCOMPARE(form.box->text(), shown);
        QVERIFY(form.table.post());
        QCOMPARE(stored("DataRegistrazione").toString(), expectedStored);
    }

    // A date box whose screen completes nothing refuses a text that is no whole date, as a
    // number box refuses what is no number.
    void dateNobodyCompletesIsRefused()
    {
        // The box is left as it is created, without setCompletedByScreen(), so nobody is expected
        // to complete the date and the box itself has to judge the text.
        Form<DateEdit> form("DataRegistrazione");
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTest::keyClicks(form.box, "5");
        ModalAnswerer answers;
        QTest::keyClick(form.box, Qt::Key_Tab);
        QTRY_COMPARE(answers.texts(), QStringList{"'5' non è una data valida"});
        QApplication::setActiveWindow(&form.window);
        QTRY_COMPARE(QApplication::focusWidget(), form.box);
        // The box goes back to the date the field still holds, and the post after it stores that
        // date again.
        QCOMPARE(form.box->text(), QString("05/03/2024"));
        QVERIFY(form.table.post());
        QCOMPARE(stored("DataRegistrazione").toString(), QString("2024-03-05"));
    }

    // Typed on either keyboard, pasted or dropped, a text reaches a box through the same
    // conversion and the same rule: "." and "," give an amount's decimal separator, and what the
    // box refuses it refuses however it arrives.
    void entryRuleHoweverTheTextArrives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Keys and keypad bring a text character by character, so single characters are dropped
        // and the rest stays. The other ways bring it whole, and a text that breaks the rule is
        // refused whole, which leaves the box empty.
        QStringList ways = desk::test::operatorTextWays();
        for (const QString &way : ways) {
            QTest::addRow("euro, decimal point, %s", qPrintable(way)) << "euro" << way << "12.5"
                                                                      << "12,5";
            // A box without decimals drops a typed point, so "7.50" becomes 750. Pasted, the same
            // text would change its meaning in silence, so it is refused instead.
            QTest::addRow("lire, no decimals, %s", qPrintable(way))
                << "lire" << way << "7.50" << (way == "keys" || way == "keypad" ? "750" : "");
            QTest::addRow("pieces, whole, %s", qPrintable(way))
                << "pieces" << way << "12.5" << (way == "keys" || way == "keypad" ? "125" : "");
        }
        ways.removeAll("keypad"); // letters and big numbers below
        for (const QString &way : ways) {
            // Typed, the e is dropped and 918 remains. Brought whole, the text is refused, so the
            // box does not take it for a power of ten.
            QTest::addRow("euro, beyond the books, %s", qPrintable(way))
                << "euro" << way << "9e18" << (way == "keys" ? "918" : "");
            // Typing stops at the last digit that keeps the number within 999999: 900000 fits, and
            // a seventh digit does not.
            QTest::addRow("pieces, beyond the maximum, %s", qPrintable(way))
                << "pieces" << way << "9000000000000000000" << (way == "keys" ? "900000" : "");
            QTest::addRow("integer entry, letters, %s", qPrintable(way))
                << "integer" << way << "1a2" << (way == "keys" ? "12" : "");
            QTest::addRow("upper case, %s", qPrintable(way)) << "upper" << way << "abc"
                                                             << "ABC";
        }
        // The limit holds for negative amounts too, and the minus sign does not count as a digit.
        QTest::newRow("euro, largest") << "euro"
                                       << "keys"
                                       << "-99999999999,99"
                                       << "-99999999999,99";
        // Eleven nines are below the largest amount, twelve are above it. The twelfth key is
        // dropped and the eleven digits already there stay.
        QTest::newRow("euro, a digit beyond the largest") << "euro"
                                                          << "keys"
                                                          << "999999999999"
                                                          << "99999999999";
        // After the comma a further separator is dropped and the digits go on as decimals, giving
        // 1,53.
        QTest::newRow("euro, one separator") << "euro"
                                             << "keys"
                                             << "1,5.3"
                                             << "1,53";
        QTest::newRow("euro, one minus sign") << "euro"
                                              << "keys"
                                              << "-5-"
                                              << "-5";
        QTest::newRow("euro, groups and decimals pasted") << "euro"
                                                          << "ctrl+v"
                                                          << "1.234,50"
                                                          << "1.234,50";
        QTest::newRow("euro, decimal comma pasted") << "euro"
                                                    << "ctrl+v"
                                                    << "12,5"
                                                    << "12,5";
        // With the comma read as the decimal separator, a point after it can be neither a group
        // nor a second separator. The text is refused rather than read the English way as 1234.5.
        QTest::newRow("euro, groups after the decimals pasted") << "euro"
                                                                << "ctrl+v"
                                                                << "1,234.5"
                                                                << "";
        // Points between groups of three digits are accepted in a box without decimals. The "7.50"
        // above has no such group and is refused.
        QTest::newRow("lire, groups pasted") << "lire"
                                             << "ctrl+v"
                                             << "2.500.000"
                                             << "2.500.000";
        QTest::newRow("lire, largest") << "lire"
                                       << "keys"
                                       << "193626999999980"
                                       << "193626999999980";
        // One above the largest amount. The last digit is dropped as it is typed, which leaves a
        // number of fourteen digits and not the largest amount itself.
        QTest::newRow("lire, beyond the largest") << "lire"
                                                  << "keys"
                                                  << "193626999999981"
                                                  << "19362699999998";
        QTest::newRow("pieces, largest") << "pieces"
                                         << "keys"
                                         << "999999"
                                         << "999999";
    }

    void entryRuleHoweverTheTextArrives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QWidget window;
        // A plain box without a table, so what it shows is the work of the entry rule alone, with
        // no field conversion or display format behind it.
        auto *box = new Edit(&window);
        if (kind == "euro")
            box->setAmountEntry(desk::store::LargestAmount);
        else if (kind == "lire")
            box->setAmountEntry(desk::store::LargestLireAmount, false);
        else if (kind == "pieces")
            box->setWholeEntry(999999);
        else if (kind == "integer")
            box->setIntegerEntry(true);
        else
            box->setUpperCase(true);
        window.show();
        box->setFocus();
        bringText(box, way, text);
        QCOMPARE(box->text(), shown);
    }

    // An amount box bound to its field takes the decimal point as the decimal separator, from
    // either keyboard or a paste, and the field holds the amount meant.
    void amountBoxTakesTheDecimalPoint_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::newRow("main keyboard") << "keys"
                                       << "12.5" << 12.5;
        QTest::newRow("keypad") << "keypad"
                                << "7.50" << 7.5;
        QTest::newRow("pasted") << "shift+insert"
                                << "12.5" << 12.5;
        QTest::newRow("dropped") << "drop"
                                 << "0.05" << 0.05;
        // The refused paste leaves the selected text where it is, so the box keeps 1.234,50 and
        // the field its 1234.5.
        QTest::newRow("pasted beyond the books, the amount kept") << "ctrl+v"
                                                                  << "9e18" << 1234.5;
    }

    void amountBoxTakesTheDecimalPoint()
    {
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(double, stored);
        Form<DbEdit> form("ColonnaEntrata");
        QVERIFY(form.show());
        QTest::keyClick(form.before, Qt::Key_Tab);
        // In the other ways the text replaces the selection made on entry. Here Delete empties the
        // box first, or "0.05" would end up inside the old amount.
        if (way == "drop") // a drop goes where it falls, not over the selection
            QTest::keyClick(form.box, Qt::Key_Delete);
        bringText(form.box, way, text);
        QTest::keyClick(form.box, Qt::Key_Tab);
        QVERIFY(form.table.post());
        // The local variable from QFETCH has the same name as the function that reads the
        // database, so the leading :: is needed to reach the function.
        QCOMPARE(::stored("ColonnaEntrata").toDouble(), stored);
    }

    void integerEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters and blanks dropped") << "1a2 3"
                                                    << "123";
        QTest::newRow("one minus sign") << "-5-"
                                        << "-5";
        // A whole number has no decimals, so both separators are dropped and the digits close up:
        // "2,5.1" becomes 251.
        QTest::newRow("decimal separators dropped") << "2,5.1"
                                                    << "251";
        // This rule filters characters and does not convert them, so the text left in the box need
        // not be a number. Code that reads such a box still has to check the conversion.
        QTest::newRow("the classic mode lets # $ % ' by") << "1#$%'"
                                                          << "1#$%'";
    }

    void integerEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // A box on its own, without window or table. The keys are sent to it directly, so the test
        // does not depend on the focus.
        Edit box;
        box.setIntegerEntry(true);
        box.show();
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), expected);
    }
};

// The program has its own main because the tests of refused texts need this application class: the
// errors thrown on leaving a box reach the operator as an error box through it. It has to exist
// before the first widget is created.
int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv); // shows an error escaping a handler
    DbEditTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbedit.moc"
