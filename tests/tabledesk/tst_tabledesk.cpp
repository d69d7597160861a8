// The tables program driven with the keys on each engine: a row added, changed and deleted
// through its form, a duplicate code, a used code deleted or renamed and a counter set below the
// posted numbers refused with the reason and nothing written, every change recorded; ESC back
// and out.

#include "AgencyTablesFixture.h"

#include "runtime/controls/DataGrid.h"
#include "runtime/store/Database.h"
#include "tabledesk/TableCatalogue.h"
#include "tabledesk/TableDeskWindow.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using desk::tabledesk::TableDeskWindow;
using desk::test::ModalAnswerer;
using desk::test::recordedChanges;
using desk::test::tableRows;
using desk::test::TempAliases;

namespace {

using Engine = TempAliases::Engine;

// Types into the focused box of the form, then goes on with Enter (on the last box: confirms).
void typeAndEnter(QWidget *form, const QString &text)
{
    // The form's own focus widget is asked for again on every call, so calls in a row fill the
    // boxes one after the other: Enter, sent below, has moved the focus on by then.
    QWidget *box = form->focusWidget();
    // A failed check leaves only this helper, not the test that called it: the caller goes on and
    // the run is marked as failed.
    QVERIFY(box);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Builds the answer that says Yes to a question. It has to be queued on the answerer before the
// key that raises the question.
ModalAnswerer::Answer yes()
{
    // Space presses the Yes button itself. Enter would not do here, as No is the default:
    // deletesOnlyWhatIsNotUsed relies on that for its last question.
    return [](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        QTest::keyClick(box->button(QMessageBox::Yes), Qt::Key_Space);
    };
}

} // namespace

// Drives one real window over temporary tables, built anew for each test function, data row and
// engine, so no test sees what another wrote. A test walks to a table with openTable(), queues on
// a ModalAnswerer what to do in the windows to come, and only then presses the key that opens
// them. By the time the key press returns the dialogs have been dealt with, and the test compares
// the stored rows and the recorded changes.
class TestTableDesk : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;
    // Declared after the aliases, so that if cleanup() has not emptied them the window is still
    // destroyed first, before the tables it shows.
    std::unique_ptr<TableDeskWindow> m_window;

    // The key goes wherever the application's focus is, which takes an active window: without one
    // there is no focus widget to send it to. After a dialog has closed, call backToWindow()
    // first.
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void backToWindow()
    {
        // A closed dialog does not give the activation back at once, so the wait below lets the
        // window system catch up before more keys are sent.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // From the tables' list: down to the table, Enter to its search, the code typed, Enter to
    // its rows.
    void openTable(const QString &name, const QString &code = QString())
    {
        // Home makes the walk start from the first table wherever the list stood, so a test can
        // call this a second time after working on another table.
        QListWidget *tables = m_window->tableList();
        tables->setFocus();
        QTest::keyClick(tables, Qt::Key_Home);
        for (int row = 0; m_window->shownTable().name != name; ++row) {
            // Bounds the walk: with five tables, five Downs are tried and the sixth check fails
            // with the name that was not found, instead of looping for ever.
            QVERIFY2(row < tables->count(), qPrintable(name));
            QTest::keyClick(tables, Qt::Key_Down);
        }
        QTest::keyClick(tables, Qt::Key_Return);
        // A table of a single record has no search box: Enter on the list lands directly on its
        // row, and the code passed in is not used.
        if (!m_window->shownTable().singleRecord) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("codeSearchBox"));
            // With no code the search box is left empty and Enter just goes on to the rows.
            if (!code.isEmpty())
                QTest::keyClicks(QApplication::focusWidget(), code);
            press(Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), m_window->rowGrid());
    }
    QString chosenCode(const QString &field) const
    {
        // Reads the field from the record the grid's table stands on, so it tells which row is
        // chosen, not merely that the code is somewhere in the list.
        desk::controls::DataGrid *grid = m_window->rowGrid();
        return grid->tableModel()->table()->value(field).toString();
    }

private Q_SLOTS:
    // Global data: the whole set of tests runs once for each engine row added here, and init()
    // fetches the current one.
    void initTestCase_data() { TempAliases::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        // Comes before anything is created, so an engine whose server is not there leaves nothing
        // behind.
        DESK_SKIP_WITHOUT_SERVER(engine);
        m_aliases = std::make_unique<TempAliases>(engine);
        // The tables are filled before the window is built, so it finds them there from its first
        // read.
        desk::test::addAgencyTables(*m_aliases);
        m_window = std::make_unique<TableDeskWindow>();
        m_window->show();
        backToWindow();
    }

    void cleanup()
    {
        // The order matters: the window lets go of its tables, then the connections are closed,
        // and only then do the aliases they point to go away. Resetting an empty pointer does
        // nothing, so this also holds when init() stopped early.
        m_window.reset();
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    // F2 on the agents: the form's boxes in turn, Enter on the last one registers the row, which
    // the list then shows chosen; the change is recorded with the new values.
    void addsARow()
    {
        QCOMPARE(QApplication::focusWidget(), m_window->tableList());
        QVERIFY(m_window->findChild<QLabel *>("legend")->text().contains("F2 = Nuovo"));
        openTable(QStringLiteral("Produttori"));
        ModalAnswerer answers;
        // The name is typed in small letters and the number with a comma, to check both
        // conversions: the row must hold capitals and 12.5, while the recorded change keeps 12,5.
        answers.then([](QWidget *form) {
            typeAndEnter(form, QStringLiteral("1020"));
            typeAndEnter(form, QStringLiteral("rossi anna"));
            typeAndEnter(form, QStringLiteral("TREVISO"));
            typeAndEnter(form, QStringLiteral("12,5"));
        });
        press(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(answers.titles().first().startsWith(QStringLiteral("Nuovo - Produttori")));
        QCOMPARE(tableRows("Produttori"), (QStringList{"1003|BORTOLUZZI MARCO|TREVISO|112.4",
                                                       "1005|ZANATTA GIORGIO|CONEGLIANO|0",
                                                       "1020|ROSSI ANNA|TREVISO|12.5"}));
        QCOMPARE(chosenCode("Codice"), QStringLiteral("1020"));
        QCOMPARE(m_window->findChild<QLabel *>("rowCount")->text(), QStringLiteral("3 righe"));
        // A recorded change reads table|operation|code|values before|values after. An insertion
        // has nothing before, hence the two bars in a row after 1020.
        QCOMPARE(recordedChanges(),
                 QStringList{"Produttori|inserimento|1020||Codice=1020; Nominativo=ROSSI ANNA; "
                             "Citta=TREVISO; Ritenuta=12,5"});
    }

    // Each refusal is told in a warning, the form stays open on the box to correct, ESC
    // abandons it, and nothing is written or recorded.
    void refusesWhatTheProgramsCannotRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code"); // chosen before the key; empty: a new row
        // An empty string leaves the box as it is and does not clear it, so a row that changes an
        // existing record names only the boxes it touches.
        QTest::addColumn<QStringList>(
            "typed"); // into the form's boxes: Enter between, F9 at the end
        QTest::addColumn<QString>("warning");
        QTest::newRow("a duplicate code") << "Produttori"
                                          << "" << QStringList{"1005", "ALTRO", "", "0"}
                                          << "Il codice 1005 è già presente in Produttori.";
        QTest::newRow("an agent code left empty")
            << "Produttori"
            << "" << QStringList{"", "ALTRO", "", "0"} << "Il campo \"Codice\" è obbligatorio.";
        QTest::newRow("a withholding that is not a number")
            << "Produttori"
            << "" << QStringList{"1030", "ALTRO", "", "dieci"}
            << "\"dieci\" non è un numero (con la virgola per i decimali).";
        // The other boxes hold acceptable values, so the length of the code, 3 against 4, is the
        // only thing left to refuse.
        QTest::newRow("a column code of three characters")
            << "DsColonne"
            << "" << QStringList{"IOR", "PREMI", "3"}
            << "\"IOR\" ha 3 caratteri, il campo \"Colonna\" ne vuole 4.";
        QTest::newRow("a used column renamed")
            << "DsColonne"
            << "AGEN" << QStringList{"AGEX", "", ""}
            << "Il codice AGEN non si può cambiare: è usato dalla registrazione n. 00012 del "
               "01/01/2027 (cassa 1).";
        // Seven digits are typed for the first account and eight for the second, so the warning
        // must name the first.
        QTest::newRow("an account code of seven digits")
            << "CausaliCoge"
            << "" << QStringList{"002", "PR", "ANTICIPO", "d", "2001000", "a", "10010001"}
            << "\"2001000\" ha 7 caratteri, il campo \"Conto partita\" ne vuole 8.";
        // Desk 5 is outside 1, 2, 3, 4 and 9; 0 would be accepted, as changesATerminal shows.
        QTest::newRow("a terminal at a desk the agency has not")
            << "TerminaliPos"
            << "" << QStringList{"30041599", "POS", "3069", "12000", "000010045617", "5"}
            << "Il campo \"Cassa (0: nessuna)\" vale 0 (nessuna cassa) o una cassa "
               "dell'agenzia (1, 2, 3, 4 e 9), non 5.";
        QTest::newRow("a terminal without the account it is paid into")
            << "TerminaliPos"
            << "" << QStringList{"30041599", "POS", "3069", "12000", "", "1"}
            << "Il campo \"Numero del conto di accredito\" è obbligatorio.";
        // The new code belongs to neither of the two terminals in the table, so the refusal comes
        // from the old code being in use and not from a duplicate.
        QTest::newRow("a used terminal renamed")
            << "TerminaliPos"
            << "30041527" << QStringList{"30041599", "", "", "", "", ""}
            << "Il codice 30041527 non si può cambiare: è usato dalla registrazione n. 00012 del "
               "01/01/2027 (cassa 1).";
        QTest::newRow("a used circuit renamed")
            << "CircuitiCarta"
            << "VISA" << QStringList{"VISTA", ""}
            << "Il codice VISA non si può cambiare: è usato dalla registrazione n. 00012 del "
               "01/01/2027 (cassa 1).";
        // Eleven empty strings carry Enter over the boxes before the counter. The highest posted
        // number is 12, so 11 is refused, though 12 itself would not be below it. The code 1 is
        // not searched for: being non-empty, it makes the test open the existing record instead of
        // a new one.
        QTest::newRow("a counter below the posted numbers")
            << "IntestazioneAgenzia"
            << "1" << QStringList{"", "", "", "", "", "", "", "", "", "", "", "11"}
            << "Il contatore della cassa 1 non può scendere sotto 12, il numero più alto già "
               "registrato dalla cassa.";
        QTest::newRow("a branch category that is none of the three")
            << "RamiContante"
            << "" << QStringList{"13", "R.C. GENERALE", "X"}
            << "Il campo \"Categoria (R r.c. auto, D altri danni, V vita)\" vale R o D o V, non "
               "\"X\".";
        // The smallest amount accepted is 0,01, so 0 falls just outside the range.
        QTest::newRow("a cash limit of nothing")
            << "RegoleContante"
            << "" << QStringList{"0", "", "", ""}
            << "Il campo \"Contante massimo per registrazione (Euro)\" deve essere tra 0,01 e "
               "999999999,99, non 0.";
    }
    void refusesWhatTheProgramsCannotRead()
    {
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QStringList, typed);
        QFETCH(QString, warning);
        const QStringList before = tableRows(table);
        // The agency table has no code search, so its code is kept back here and serves only to
        // choose the key pressed further down.
        openTable(table, table == QLatin1String("IntestazioneAgenzia") ? QString() : code);
        ModalAnswerer answers;
        QString left; // the form's box the focus went back to
        // The captured references stay good because the answer runs while press() is still under
        // way, before these locals go.
        answers.then([&typed, &left](QWidget *form) {
            for (int i = 0; i < typed.size(); ++i) {
                QWidget *box = form->focusWidget();
                if (!typed[i].isEmpty()) {
                    // Selects what the box holds, so that the typed text replaces it instead of
                    // being added to it.
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(box, typed[i]);
                }
                // With three texts the keys are Enter, Enter, F9: F9 tries to register the row,
                // and the warning has come and gone when this call returns.
                QTest::keyClick(box, i + 1 < typed.size() ? Qt::Key_Return : Qt::Key_F9);
            }
            QVERIFY(form->isVisible());
            left = form->focusWidget()->objectName();
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        });
        // A code means the row is already chosen and Enter opens it; no code means F2 and an empty
        // form.
        press(code.isEmpty() ? Qt::Key_F2 : Qt::Key_Return);
        // The form and the warning, in that order. A third window would mean that ESC asked
        // something before abandoning the form.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Attenzione"));
        QCOMPARE(answers.seen().at(1).text, warning);
        QVERIFY(!left.isEmpty());
        QCOMPARE(tableRows(table), before);
        QCOMPARE(recordedChanges(), QStringList{});
    }

    // The cash rules: the record proposed with the law's limits, the administrator's own limit
    // kept, a branch put in its category; each change recorded.
    void keepsTheCashRules()
    {
        openTable(QStringLiteral("RegoleContante"));
        ModalAnswerer answers;
        QStringList proposed; // the form's boxes as it opened
        answers.then([&proposed](QWidget *form) {
            // Each box is read before it is typed into, so the list holds what the program
            // proposed and not what the test wrote.
            for (int box = 0; box < 4; ++box) {
                proposed << qobject_cast<QLineEdit *>(form->focusWidget())->text();
                // Only the first proposal is replaced, 4999,99 by 2999,99; the other three boxes
                // are passed with Enter alone, and the fourth Enter registers the record.
                if (box == 0)
                    QTest::keyClick(form->focusWidget(), Qt::Key_A, Qt::ControlModifier);
                typeAndEnter(form, box == 0 ? QStringLiteral("2999,99") : QString());
            }
        });
        press(Qt::Key_F2);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(proposed, (QStringList{"4999,99", "NO", "1000", "750"}));
        QCOMPARE(tableRows("RegoleContante"), QStringList{"2999.99|NO|1000|750"});

        backToWindow();
        openTable(QStringLiteral("RamiContante"));
        ModalAnswerer branch;
        branch.then([](QWidget *form) {
            // The boxes are found by field name, so this does not depend on their order in the
            // form. The first pair is spelled out because the type of the list is deduced from it.
            for (const auto &[field, typed] : {std::pair{"Ramo", "71"},
                                               {"Descrizione", "vita individuale"},
                                               {"Categoria", "v"}}) {
                auto *box = form->findChild<QLineEdit *>(QString::fromLatin1(field));
                box->setFocus();
                QTest::keyClicks(box, QString::fromLatin1(typed));
            }
            QTest::keyClick(form->focusWidget(), Qt::Key_F9);
        });
        press(Qt::Key_F2);
        QCOMPARE(branch.seen().size(), 1);
        QCOMPARE(tableRows("RamiContante"), QStringList{"71|VITA INDIVIDUALE|V"});
        // One change for the limits and one for the branch.
        QCOMPARE(recordedChanges().size(), 2);
    }

    // Enter on a row opens its form with its values; F9 registers the change, recorded with the
    // values before and after.
    void changesARow()
    {
        openTable(QStringLiteral("Produttori"), QStringLiteral("1005"));
        QCOMPARE(chosenCode("Codice"), QStringLiteral("1005"));
        {
            // The block ends this answerer before the one for the agency record is made.
            ModalAnswerer answers;
            answers.then([](QWidget *form) {
                QCOMPARE(qobject_cast<QLineEdit *>(form->focusWidget())->text(),
                         QStringLiteral("1005"));
                QTest::keyClick(form->focusWidget(), Qt::Key_Return);
                // No selection is made first: the expected name comes out only if arriving with
                // Enter selects the old text, so that typing replaces it.
                QTest::keyClicks(form->focusWidget(), QStringLiteral("zanatta giorgio antonio"));
                QTest::keyClick(form->focusWidget(), Qt::Key_F9);
            });
            press(Qt::Key_Return);
            QCOMPARE(answers.seen().size(), 1);
        }
        QVERIFY(tableRows("Produttori").contains("1005|ZANATTA GIORGIO ANTONIO|CONEGLIANO|0"));
        // Only the field that changed is recorded, once with its old value and once with the new.
        QCOMPARE(recordedChanges(), QStringList{"Produttori|modifica|1005|Nominativo=ZANATTA "
                                                "GIORGIO|Nominativo=ZANATTA GIORGIO ANTONIO"});

        // The agency record: the counter set above the posted numbers is taken.
        backToWindow();
        openTable(QStringLiteral("IntestazioneAgenzia"));
        ModalAnswerer agency;
        agency.then([](QWidget *form) {
            QLineEdit *counter = form->findChild<QLineEdit *>(QStringLiteral("NumRegCassa1"));
            // The euro rate is shown but cannot be edited.
            QVERIFY(!form->findChild<QLineEdit *>(QStringLiteral("ValoreEuro"))->isEnabled());
            QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("ValoreEuro"))->text(),
                     QStringLiteral("1936,27"));
            counter->setFocus();
            QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(counter, QStringLiteral("50"));
            QTest::keyClick(counter, Qt::Key_F9);
        });
        // F3 opens the chosen record for changing, as Enter does on a row.
        press(Qt::Key_F3);
        QCOMPARE(agency.seen().size(), 1);
        // The second change, after the agent's. value() gives an empty string when there is none,
        // so a missing record fails the comparison instead of reading past the end. The counter
        // goes from 41 to 50, well above the posted 12.
        QCOMPARE(recordedChanges().value(1),
                 QStringLiteral("IntestazioneAgenzia|modifica|intestazione|NumRegCassa1=41|"
                                "NumRegCassa1=50"));
    }

    // A terminal moved to another desk and its account changed with the keys: the row holds the
    // new values, the change is recorded; a terminal no card payment names is renamed.
    void changesATerminal_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QStringList>("typed"); // over each box in turn, empty: left as it is
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("recorded");
        // A terminal in use may change everything but its code, so the first text is empty. The
        // description is not touched either and must not appear among the recorded values.
        QTest::newRow("used terminal, moved to desk 9 onto another account")
            << "30041527" << QStringList{"", "", "2008", "12001", "000100372854", "9"}
            << "30041527|POS SPORTELLO 1|2008|12001|000100372854|9"
            << "TerminaliPos|modifica|30041527|ABI=3069; CAB=12000; NumeroCC=000010045617; "
               "Cassa=1|ABI=2008; CAB=12001; NumeroCC=000100372854; Cassa=9";
        // The change is recorded under the old code, 30041528, while the new one appears only
        // among the values after.
        QTest::newRow("unused terminal, renamed and proposed at no desk")
            << "30041528" << QStringList{"30041529", "pos di riserva", "", "", "", "0"}
            << "30041529|POS DI RISERVA|3069|12000|000010045617|0"
            << "TerminaliPos|modifica|30041528|Terminale=30041528; Descrizione=POS SPORTELLO 2; "
               "Cassa=2|Terminale=30041529; Descrizione=POS DI RISERVA; Cassa=0";
    }
    void changesATerminal()
    {
        QFETCH(QString, terminal);
        QFETCH(QStringList, typed);
        QFETCH(QString, row);
        QFETCH(QString, recorded);
        openTable(QStringLiteral("TerminaliPos"), terminal);
        QCOMPARE(chosenCode("Terminale"), terminal);
        ModalAnswerer answers;
        answers.then([&typed](QWidget *form) {
            for (int i = 0; i < typed.size(); ++i) {
                QWidget *box = form->focusWidget();
                if (!typed[i].isEmpty()) {
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(box, typed[i]);
                }
                QTest::keyClick(box, i + 1 < typed.size() ? Qt::Key_Return : Qt::Key_F9);
            }
        });
        press(Qt::Key_Return);
        // Only the form was seen, so no warning came up.
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY2(tableRows("TerminaliPos").contains(row),
                 qPrintable(tableRows("TerminaliPos").join('\n')));
        // Still two terminals: a rename replaces the row and does not add another.
        QCOMPARE(tableRows("TerminaliPos").size(), 2);
        QCOMPARE(recordedChanges(), QStringList{recorded});
    }

    // F8 asks first; a code no registration uses goes, a used one stays with the reason.
    void deletesOnlyWhatIsNotUsed()
    {
        openTable(QStringLiteral("Produttori"), QStringLiteral("1003"));
        {
            ModalAnswerer answers;
            // Only the question needs an answer queued; the refusal that follows is still
            // collected in the texts.
            answers.then(yes());
            press(Qt::Key_F8);
            QCOMPARE(answers.texts(),
                     (QStringList{"Eliminare 1003 da Produttori?",
                                  "Il codice 1003 non si può cancellare: è usato dalla "
                                  "registrazione n. 00012 del 01/01/2027 (cassa 1)."}));
        }
        QCOMPARE(tableRows("Produttori").size(), 2);
        QCOMPARE(recordedChanges(), QStringList{});

        backToWindow();
        // The refused row is still chosen, so one Down goes from 1003 to 1005.
        QTest::keyClick(m_window->rowGrid(), Qt::Key_Down);
        QCOMPARE(chosenCode("Codice"), QStringLiteral("1005"));
        {
            ModalAnswerer second;
            second.then(yes());
            press(Qt::Key_F8);
            QCOMPARE(second.texts(), QStringList{"Eliminare 1005 da Produttori?"});
        }
        QCOMPARE(tableRows("Produttori"), QStringList{"1003|BORTOLUZZI MARCO|TREVISO|112.4"});
        // A deletion keeps all the values of the lost row as the ones before and leaves the ones
        // after empty, hence the closing bar.
        QCOMPARE(recordedChanges(),
                 QStringList{"Produttori|cancellazione|1005|Codice=1005; Nominativo=ZANATTA "
                             "GIORGIO; Citta=CONEGLIANO; Ritenuta=0|"});

        // No (the default) keeps the row.
        backToWindow();
        ModalAnswerer third;
        // Enter presses whichever button is the default, so this also checks that a hasty Enter
        // deletes nothing.
        third.thenKey(Qt::Key_Return);
        press(Qt::Key_F8);
        QCOMPARE(third.texts(), QStringList{"Eliminare 1003 da Produttori?"});
        QCOMPARE(tableRows("Produttori").size(), 1);
    }

    // The code search follows what is typed; ESC goes back to the tables, and from there out.
    void searchesAndGoesBack()
    {
        openTable(QStringLiteral("Abi"), QStringLiteral("0306"));
        // The bank code alone would not tell which row was reached, so the check is on the other
        // field.
        QCOMPARE(chosenCode("CAB"), QStringLiteral("00000"));
        // From the rows ESC goes straight to the list of tables, without stopping at the search
        // box; the second ESC, sent from the list, closes the window.
        press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), m_window->tableList());
        press(Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
};

DESK_TEST_MAIN(TestTableDesk)
#include "tst_tabledesk.moc"
