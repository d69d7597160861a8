// The journal window driven with the keys on each engine: the day's registrations newest first
// with their marks, each search, the pages after the first read as the list moves down, the detail
// of a registration, F8 answered No and Sì (from the list and from the detail), each refusal
// shown with nothing written, and F6's list of the changes to the agency's tables.

#include "journaldesk/JournalModel.h"
#include "journaldesk/JournalWindow.h"
#include "journaldesk/RegistrationDetailDialog.h"
#include "journaldesk/TableChangesDialog.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"
#include "tabledesk/TableChanges.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/Registrations.h"
#include "tests/support/SharedTables.h"
#include "tests/support/TempAliases.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace desk::posting;
using desk::journaldesk::JournalModel;
using desk::journaldesk::JournalWindow;
using desk::journaldesk::RegistrationDetailDialog;
using desk::journaldesk::TableChangesDialog;
using desk::journaldesk::TableChangesModel;
using desk::store::Database;
using desk::store::FondoDat;
using desk::store::Query;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;
using namespace desk::test::registrations;

namespace {

using Engine = TempAliases::Engine;

const QDate DayBefore(2024, 12, 13);

Registration cash(double amount, int desk = 1, const QDate &date = WorkingDay)
{
    Registration r = header(QStringLiteral("VS01"), amount, desk, date);
    r.columnRows = {column(QStringLiteral("AGEN"), amount, 0.0)};
    r.settlement.drawer.cashEuro = amount;
    return r;
}

// A premium bill of policy 00005678 collected by postal transfer, paid by the payer given.
Registration collection(const QString &payer)
{
    PremiumBill bill;
    bill.policy = QStringLiteral("00005678");
    bill.bill = QStringLiteral("0000000009");
    bill.branch = QStringLiteral("01");
    bill.due = QDate(2024, 12, 1);
    bill.premium = 60.0;
    bill.lateFee = 1.5;
    bill.outcome = QStringLiteral("I");
    bill.column = QStringLiteral("IORD");
    Registration postal = header(QStringLiteral("MO32"), 60.0);
    postal.agent.clear();
    postal.policies = {{bill.policy, payer, {bill}}};
    postal.description = collectionDescription(payer);
    postal.collectionDate = DayBefore;
    postal.settlement.transfers = {
        postalTransfer(QStringLiteral("000011112222"), 60.0, WorkingDay)};
    return postal;
}

// The books of the tests, desk 1 counting from 41: the day's carry-forward (0, cash 70), 42
// cheques in Lire and Euro with a ledger entry, 43 a premium bill paid by postal transfer, 44
// bank transfers with cash and a card payment with its refund; 45 of the day before; desk 2's 42
// of the same day, with a card payment of its own.
void postBooks(TempAliases &aliases)
{
    Registration carried = cash(70.0);
    carried.carryForward = true;
    postRegistration(carried);

    Registration cheques = header(QStringLiteral("VS01"), 150.0);
    cheques.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0)};
    cheques.settlement.drawer = {0.0, 0.0, 193627.0, 50.0};
    cheques.settlement.cheques = {
        cheque(QStringLiteral("0306"), QStringLiteral("000000123456"), 193627.0, 0.0),
        cheque(QStringLiteral("0100"), QStringLiteral("000000123457"), 0.0, 50.0)};
    postRegistration(cheques);
    aliases.insert(QStringLiteral("Coge"), {{"Cassa", 1},
                                            {"NumeroRegistrazione", 42},
                                            {"DataRegistrazione", WorkingDay},
                                            {"Riga", 1},
                                            {"Conto", "20010012"},
                                            {"NumeroDocumento", "F-118"},
                                            {"DataDocumento", WorkingDay},
                                            {"Riferimento", "RIF-7"},
                                            {"Anno", "2024"},
                                            {"Causale", "VAG"},
                                            {"DescrizioneCausale", "VERSAMENTO AGENTE"},
                                            {"DescrizioneAggiuntiva", "DICEMBRE"},
                                            {"DaAvConto", "A"},
                                            {"DaAvContropartita", "D"},
                                            {"ImportoEntrata", 150.0},
                                            {"ImportoUscita", 0.0},
                                            {"Contropartita", "10010001"},
                                            {"Abbuono", "s"},
                                            {"Varie", 2.5},
                                            {"Flag", 0}});

    postRegistration(collection(QStringLiteral("BIANCHI ANNA")));

    Registration transfers = header(QStringLiteral("VS01"), 120.0);
    transfers.description = QStringLiteral("GIROCONTO BANCA");
    transfers.columnRows = {column(QStringLiteral("AGEN"), 150.0, 0.0),
                            column(QStringLiteral("RITA"), 0.0, 30.0)};
    transfers.settlement.drawer.cashEuro = 20.0;
    transfers.settlement.transfers = {{QStringLiteral("030690100"), QStringLiteral("000000012345"),
                                       QDate(2024, 12, 12), QDate(2024, 12, 13), 100.0}};
    postRegistration(transfers);
    writeCardPayments(
        aliases, 1, 44, WorkingDay,
        {{QStringLiteral("VISA"), QStringLiteral("30041527"), QStringLiteral("000117"),
          QStringLiteral("A12345"), QStringLiteral("1234"), 50.0},
         {QStringLiteral("VISA"), QStringLiteral("30041527"), QStringLiteral("000118"),
          QStringLiteral("R54321"), QStringLiteral("1234"), -20.0}});

    {
        const desk::test::WorkingDayAs dayBefore(1, DayBefore);
        postRegistration(cash(70.0, 1, DayBefore));
    }
    postRegistration(cash(80.0, 2));
    writeCardPayments(
        aliases, 2, 42, WorkingDay,
        {{QStringLiteral("AMEX"), QStringLiteral("30041528"), QStringLiteral("000009"),
          QStringLiteral("B77777"), QStringLiteral("0005"), 80.0}});
}

int scalar(const QString &sql)
{
    Query q(QString::fromLatin1(FondoDat), sql);
    q.open();
    const int value = q.integer(QStringLiteral("Valore"));
    q.close();
    return value;
}

// What a refused or declined reversal must leave as it was.
QStringList booksState()
{
    QStringList state;
    for (const char *table :
         {"Movimenti", "Colonne", "Titoli", "Finanziario", "Assegni", "PagamentiCarta", "Coge"})
        state << QStringLiteral("%1 %2")
                     .arg(QLatin1String(table))
                     .arg(scalar(QStringLiteral("SELECT COUNT(*) AS Valore FROM %1")
                                     .arg(QLatin1String(table))));
    state << QStringLiteral("counter %1")
                 .arg(scalar(
                     QStringLiteral("SELECT NumRegCassa1 AS Valore FROM IntestazioneAgenzia")));
    Query reversed(QString::fromLatin1(FondoDat),
                   QStringLiteral("SELECT Cassa, NumeroRegistrazione FROM Movimenti WHERE "
                                  "Stornato = :Si OR Storno = :Si2 ORDER BY Cassa, "
                                  "NumeroRegistrazione"));
    reversed.bind(QStringLiteral("Si"), true);
    reversed.bind(QStringLiteral("Si2"), true);
    for (reversed.open(); reversed.onRow(); reversed.next())
        state << QStringLiteral("marked %1/%2")
                     .arg(reversed.integer(QStringLiteral("Cassa")))
                     .arg(reversed.integer(QStringLiteral("NumeroRegistrazione")));
    reversed.close();
    return state;
}

void reverseElsewhere(int number)
{
    postReversal(reversalOf(*readBooksRegistration(1, number, WorkingDay), 1));
}

// Records changes to the agency's tables as tabledesk does: Zone Z1 to Zn, one after the other.
void recordZoneChanges(int count)
{
    desk::store::Transaction transaction(QString::fromLatin1(FondoDat));
    for (int i = 1; i <= count; ++i)
        desk::tabledesk::recordChange({QStringLiteral("Zone"), QStringLiteral("modifica"),
                                       QStringLiteral("Z%1").arg(i),
                                       QStringLiteral("Descrizione=PRIMA %1").arg(i),
                                       QStringLiteral("Descrizione=DOPO %1").arg(i)});
    transaction.commit();
}

// Answers the question with Sì: the Sì button pressed with the space bar.
ModalAnswerer::Answer yes()
{
    return [](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        QTest::keyClick(box->button(QMessageBox::Yes), Qt::Key_Space);
    };
}

} // namespace

class TestJournalWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<JournalWindow> m_window;

    template <typename Box> Box *box(const char *name) const
    {
        return m_window->findChild<Box *>(QString::fromLatin1(name));
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void typeInto(QWidget *target, const QString &text)
    {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        // Letters beyond ASCII arrive as the keyboard sends them: a key with its text.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(target, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    // Offscreen, nothing activates the window again once a modal window closes.
    void backToWindow()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void showFrom(const QString &from)
    {
        typeInto(box<QLineEdit>("edDal"), from);
        press(Qt::Key_F2);
    }

    // The numbers listed, as shown, and their marks.
    QStringList shown(int column = JournalModel::Number) const
    {
        QStringList lines;
        const JournalModel &model = m_window->lines();
        for (int row = 0; row < model.rowCount(); ++row)
            lines << model.data(model.index(row, column), Qt::DisplayRole).toString();
        return lines;
    }
    // Moves the list's cursor with the arrow keys onto the registration of that number.
    void choose(int number)
    {
        const QString wanted = QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
        QTableView *list = m_window->list();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        for (int row = 0; row < m_window->lines().rowCount(); ++row) {
            if (shown().value(list->currentIndex().row()) == wanted)
                return;
            QTest::keyClick(list, Qt::Key_Down);
        }
        QFAIL(qPrintable("registration not listed: " + wanted));
    }

private Q_SLOTS:
    void initTestCase_data() { TempAliases::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        m_aliases = std::make_unique<TempAliases>(engine);
        m_aliases->addAgency(1, 41);
        postBooks(*m_aliases);
        m_window = std::make_unique<JournalWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    // The operating desk's working day at start, newest first, the focus in the list; a range
    // of days adds the day before after it, never another desk's.
    void listsTheDayNewestFirst()
    {
        QCOMPARE(box<QLineEdit>("edCassa")->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), m_window->list());
        QCOMPARE(shown(), (QStringList{"00044", "00043", "00042", "00000"}));
        QCOMPARE(shown(JournalModel::Date).value(0), QStringLiteral("14/12/2024"));
        QCOMPARE(shown(JournalModel::Reason).value(1), QStringLiteral("MO32"));
        QCOMPARE(shown(JournalModel::Description).value(0), QStringLiteral("GIROCONTO BANCA"));
        QCOMPARE(shown(JournalModel::Agent).value(0), QStringLiteral("12"));
        QCOMPARE(shown(JournalModel::Total).value(2), QStringLiteral("150,00"));
        QCOMPARE(shown(JournalModel::Mark), (QStringList{"", "", "", ""}));
        QVERIFY(box<QLabel>("lbLegenda")->text().contains(QStringLiteral("F8 = Storna")));

        showFrom(QStringLiteral("13122024"));
        QCOMPARE(shown(), (QStringList{"00044", "00043", "00042", "00000", "00045"}));
        QCOMPARE(shown(JournalModel::Date).value(4), QStringLiteral("13/12/2024"));

        typeInto(box<QLineEdit>("edCassa"), QStringLiteral("2"));
        press(Qt::Key_F2);
        QCOMPARE(shown(), QStringList{"00042"});
        QCOMPARE(shown(JournalModel::Total), QStringList{"80,00"});
    }

    // The total column shows the largest amount the books hold whole, with its sign.
    void totalColumnHoldsTheLargestAmount()
    {
        QTableView *list = m_window->list();
        const QString largest =
            desk::store::formatNumber(-desk::store::LargestAmount, QStringLiteral("#,##0.00"));
        QCOMPARE(largest, QStringLiteral("-99.999.999.999,99"));
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.text = largest;
        const int needed = list->style()
                               ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list)
                               .width();
        QVERIFY2(
            list->columnWidth(JournalModel::Total) >= needed,
            qPrintable(
                QStringLiteral("%1 < %2").arg(list->columnWidth(JournalModel::Total)).arg(needed)));
    }

    // Tab from the list goes to the boxes as the help reads them, then to Uscita and back.
    void tabGoesFromTheListToTheSearch()
    {
        QCOMPARE(QApplication::focusWidget(), m_window->list());
        QStringList visited;
        for (int i = 0; i < 7; ++i) {
            press(Qt::Key_Tab);
            const QWidget *focused = QApplication::focusWidget();
            visited << (qobject_cast<const QPushButton *>(focused)
                            ? qobject_cast<const QPushButton *>(focused)->text()
                            : focused->objectName());
        }
        QCOMPARE(visited, (QStringList{"edCassa", "edDal", "edAl", "cbRicerca", "edRicerca",
                                       "&Uscita", "giornale"}));
    }

    void findsWhatIsSearched_data()
    {
        QTest::addColumn<int>("kind"); // the line of "Cerca per", moved to with the arrow keys
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("number") << 1 << "43" << QStringList{"00043"};
        QTest::newRow("number, none") << 1 << "99" << QStringList{};
        QTest::newRow("not a number") << 1 << "X" << QStringList{};
        QTest::newRow("policy of a bill") << 2 << "00005678" << QStringList{"00043"};
        QTest::newRow("policy of the column rows")
            << 2 << "00000000" << QStringList{"00044", "00042", "00000", "00045"};
        QTest::newRow("payer, any case") << 3 << "bianchi" << QStringList{"00043"};
        QTest::newRow("description") << 3 << "giroconto" << QStringList{"00044"};
        QTest::newRow("description, percent sign") << 3 << "%" << QStringList{};
        QTest::newRow("amount") << 4 << "150" << QStringList{"00042"};
        QTest::newRow("amount, on two days") << 4 << "70,00" << QStringList{"00000", "00045"};
        QTest::newRow("not an amount") << 4 << "abc" << QStringList{};
        QTest::newRow("approval code") << 5 << "A12345" << QStringList{"00044"};
        QTest::newRow("approval code of a refund, typed in lower case")
            << 5 << "r54321" << QStringList{"00044"};
        QTest::newRow("approval code, part of one") << 5 << "A123" << QStringList{};
        QTest::newRow("approval code of another desk") << 5 << "B77777" << QStringList{};
    }
    void findsWhatIsSearched()
    {
        QFETCH(int, kind);
        QFETCH(QString, searched);
        QFETCH(QStringList, found);
        typeInto(box<QLineEdit>("edDal"), QStringLiteral("13122024"));
        auto *kinds = box<QComboBox>("cbRicerca");
        kinds->setFocus();
        for (int i = 0; i < kind; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        typeInto(box<QLineEdit>("edRicerca"), searched);
        press(Qt::Key_Return); // Enter on the searched text shows what it finds
        QCOMPARE(shown(), found);
        QCOMPARE(QApplication::focusWidget(), m_window->list());
    }

    // Every letter is found in either case as the operator reads it, typed through the box that
    // raises it; the characters of LIKE typed stand for themselves.
    void foldsEveryLetter_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("accented, lower case") << "città" << QStringList{"00044"};
        QTest::newRow("accented, upper case") << "CITTÀ DI" << QStringList{"00044"};
        QTest::newRow("accented, as stored") << "Müller" << QStringList{"00044"};
        QTest::newRow("payer, accented first letter") << "élise" << QStringList{"00043"};
        QTest::newRow("underscore") << "citt_" << QStringList{};
        QTest::newRow("percent sign") << "citt%" << QStringList{};
    }
    void foldsEveryLetter()
    {
        QFETCH(QString, searched);
        QFETCH(QStringList, found);
        m_aliases->exec(FondoDat, QStringLiteral("UPDATE Movimenti SET DescrizioneOperazione = "
                                                 "'Città di Müller' WHERE Cassa = 1 AND "
                                                 "NumeroRegistrazione = 44"));
        m_aliases->exec(FondoDat, QStringLiteral("UPDATE Titoli SET Cognome = 'ÉLISE BIANCHI'"));
        // Rows changed by hand, as the programs never do: their texts are indexed again, as an
        // import that replaces the tables does.
        desk::store::Schema::rebuildTextIndex(desk::store::Database::of(FondoDat));
        auto *kinds = box<QComboBox>("cbRicerca");
        kinds->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        QCOMPARE(kinds->currentText(), QStringLiteral("Nominativo o descrizione"));
        typeInto(box<QLineEdit>("edRicerca"), searched);
        press(Qt::Key_Return);
        QCOMPARE(shown(), found);
    }

    // A registration posted after the books' index of texts was made is found by its description
    // and its payer in either case; LIKE's characters and the quote typed stand for themselves;
    // one or two letters, which the index cannot find, are still found.
    void findsTextsPostedLater_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("description, accented") << "città" << QStringList{"00046"};
        QTest::newRow("description and payer, lower case") << "müller" << QStringList{"00046"};
        QTest::newRow("payer only, lower case") << "müller spa" << QStringList{"00046"};
        QTest::newRow("percent sign, space and quote") << "5% \"a" << QStringList{"00046"};
        QTest::newRow("quotes and underscore") << "\"a_b\"" << QStringList{"00046"};
        QTest::newRow("percent sign is no wildcard") << "a%b" << QStringList{};
        QTest::newRow("underscore is no wildcard") << "ller_" << QStringList{};
        QTest::newRow("two characters") << "5%" << QStringList{"00046"};
        QTest::newRow("two letters, accented") << "TÀ" << QStringList{"00046"};
        QTest::newRow("one letter, accented") << "ü" << QStringList{"00046"};
        QTest::newRow("two characters, none") << "zq" << QStringList{};
    }
    void findsTextsPostedLater()
    {
        QFETCH(QString, searched);
        QFETCH(QStringList, found);
        Registration later = collection(QStringLiteral("MÜLLER SPA"));
        later.description = QStringLiteral("Città di Müller 5% \"A_B\"");
        QCOMPARE(postRegistration(later).number, 46);
        auto *kinds = box<QComboBox>("cbRicerca");
        kinds->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        typeInto(box<QLineEdit>("edRicerca"), searched);
        press(Qt::Key_Return);
        QCOMPARE(shown(), found);
    }

    // A page is read at a time: the list opens with the first one and reads the next ones as the
    // cursor goes down, each line once, in order across the days.
    void readsThePagesAfterTheFirst()
    {
        QStringList rows;
        QStringList expected{"00044", "00043", "00042", "00000", "00045"};
        for (int number = 250; number >= 1; --number) {
            rows << QStringLiteral("(1, %1, '2024-12-12', 1.0, 'RIGA')").arg(number);
            expected << QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
        }
        m_aliases->exec(QString::fromLatin1(FondoDat),
                        QStringLiteral("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, "
                                       "DataRegistrazione, TotaleOperazione, "
                                       "DescrizioneOperazione) VALUES ") +
                            rows.join(QStringLiteral(", ")));
        showFrom(QStringLiteral("12122024"));
        QCOMPARE(m_window->lines().rowCount(), 100);
        for (int i = 0; i < 5 && m_window->lines().rowCount() < expected.size(); ++i) {
            QCoreApplication::processEvents(); // the list laid out for the lines it has
            QTest::keyClick(m_window->list(), Qt::Key_End, Qt::ControlModifier);
        }
        QCOMPARE(shown(), expected);
        QCOMPARE(m_window->lines().canFetchMore(QModelIndex()), false);
    }

    void detailShowsEveryRow_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("cheques, ledger entry")
            << 42
            << QStringList{"Registrazione n. 00042 del 14/12/2024 - Cassa 1",
                           "AGEN 00000000 0000000000 VERSAMENTO 150,00 0,00",
                           "Assegni 50,00 193.627",
                           "0306 01234 000000123456 10/12/2024 BANCA 0306 FILIALE 0306 0,00 "
                           "193.627",
                           "0100 01234 000000123457 10/12/2024 BANCA 0100 FILIALE 0100 50,00 0",
                           "20010012 VAG VERSAMENTO AGENTE 10010001 150,00 0,00"};
        QTest::newRow("premium bill, postal transfer")
            << 43
            << QStringList{"00005678 0000000009 01 01/12/2024 BIANCHI ANNA 60,00 1,50 I",
                           "Bollettino postale 000011112222 14/12/2024 60,00"};
        QTest::newRow("bank transfer, cash, card payment and refund")
            << 44
            << QStringList{"RITA 00000000 0000000000 VERSAMENTO 0,00 30,00",
                           "Contanti 20,00 0",
                           "Bonifico ABI/CAB 030690100 000000012345 12/12/2024 100,00",
                           "Carte, accredito ABI/CAB 306912000 000010045617 16/12/2024 30,00",
                           "1 VISA 30041527 000117 A12345 **** 1234 50,00",
                           "2 VISA 30041527 000118 R54321 **** 1234 -20,00"};
        QTest::newRow("no card payment") << 43 << QStringList{"Pagamenti con carta Nessuna riga."};
    }
    void detailShowsEveryRow()
    {
        QFETCH(int, number);
        QFETCH(QStringList, lines);
        choose(number);
        QString text;
        ModalAnswerer answers;
        answers.then([&text](QWidget *window) {
            auto *detail = qobject_cast<RegistrationDetailDialog *>(window);
            QVERIFY(detail);
            text = detail->shownText();
            ModalAnswerer::pressKey(window, Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QVERIFY(answers.waitForCount(1));
        const QString simplified = text.simplified();
        for (const QString &line : lines)
            QVERIFY2(simplified.contains(line), qPrintable(line + " not in: " + simplified));
        backToWindow();
        QCOMPARE(QApplication::focusWidget(), m_window->list());
    }

    // The detail names the link both ways once a registration is reversed.
    void detailNamesTheReversal()
    {
        reverseElsewhere(42);
        press(Qt::Key_F2);
        QCOMPARE(shown(JournalModel::Mark), (QStringList{"STORNO", "", "", "S", ""}));
        QStringList texts;
        for (int number : {42, 46}) {
            choose(number);
            ModalAnswerer answers;
            answers.then([&texts](QWidget *window) {
                texts << qobject_cast<RegistrationDetailDialog *>(window)->shownText().simplified();
                ModalAnswerer::pressKey(window, Qt::Key_Escape);
            });
            press(Qt::Key_Return);
            QVERIFY(answers.waitForCount(1));
            backToWindow();
        }
        QVERIFY(texts.value(0).contains(QStringLiteral("STORNATA dalla registrazione n. 00046.")));
        QVERIFY(texts.value(1).contains(QStringLiteral("STORNO della registrazione n. 00042.")));
        QVERIFY(texts.value(1).contains(QStringLiteral("AGEN 00000000 0000000000 VERSAMENTO 0,00 "
                                                       "150,00")));
    }

    // F8 asks first, No being the default: Enter keeps the books as they are; Sì reverses, from
    // the list or from the detail, and the list shows both. A registration with a ledger entry
    // has the entry mirrored; one without a description is asked about by its total alone.
    // F8 on a registration paid by card: after the question, the refund's own slip for each
    // card; F2 posts the refunds onto the same cards, ESC cancels the reversal with nothing
    // written.
    void f8RefundsTheCards_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("slips typed, F2") << true;
        QTest::newRow("ESC") << false;
    }
    void f8RefundsTheCards()
    {
        QFETCH(bool, typed);
        m_aliases->addCardTerminals();
        Registration paid = cash(80.0);
        paid.settlement.drawer.cashEuro = 0.0;
        paid.settlement.cards = {card("VISA", "30041527", 50.0, "0042"),
                                 card("PAGOBANCOMAT", "30041528", 30.0, "9876")};
        paid.settlement.cardsEuro = 80.0;
        QCOMPARE(postRegistration(paid).number, 46);
        press(Qt::Key_F2);
        const QStringList before = booksState();
        choose(46);
        QString missing;
        ModalAnswerer answers(Qt::Key_Return);
        answers.then(yes()).then([&](QWidget *slips) {
            QLineEdit *last = nullptr;
            const auto typeIn = [&](const char *name, const QString &text) {
                last = slips->findChild<QLineEdit *>(QString::fromLatin1(name));
                QVERIFY(last);
                typeInto(last, text);
            };
            typeIn("operationBox1", "R1");
            if (!typed) {
                QTest::keyClick(last, Qt::Key_Escape);
                return;
            }
            typeIn("approvalBox1", "rx1");
            typeIn("operationBox2", "R2");
            // F2 with a code missing is refused with a message, the focus on the empty box.
            QTest::keyClick(last, Qt::Key_F2);
            missing = slips->focusWidget() ? slips->focusWidget()->objectName() : QString();
            typeIn("approvalBox2", "RX2");
            QTest::keyClick(last, Qt::Key_F2);
        });
        press(Qt::Key_F8);
        QVERIFY(answers.waitForCount(typed ? 3 : 2));
        backToWindow();
        if (!typed) {
            QCOMPARE(booksState(), before);
            // The books' own card rows beside these are counted by booksState.
            QCOMPARE(scalar("SELECT COUNT(*) AS Valore FROM PagamentiCarta WHERE Cassa = 1 AND "
                            "NumeroRegistrazione = 46"),
                     2);
            return;
        }
        QCOMPARE(missing, QStringLiteral("approvalBox2"));
        const std::optional<BooksRegistration> storno = readBooksRegistration(1, 47, WorkingDay);
        QVERIFY(storno);
        QCOMPARE(storno->cards,
                 (QList<CardPayment>{{"VISA", "30041527", "R1", "RX1", "0042", -50.0},
                                     {"PAGOBANCOMAT", "30041528", "R2", "RX2", "9876", -30.0}}));
        QStringList onAccounts;
        for (const MoneyRow &row : storno->money)
            onAccounts << row.abiCab + "|" + row.reason + "|" + QString::number(row.cashEuro);
        QCOMPARE(onAccounts, (QStringList{"306912000|CART|-50", "200812001|CART|-30"}));
        // The card payment and its refund are sealed as written (the fixture's own books aside).
        for (const SealFault &fault : verifySeals(1).faults)
            QVERIFY2(fault.number < 46, qPrintable(fault.what));
    }

    void f8ReversesAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("fromDetail");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("chosen"); // "bills", "ledger entry" or "no description"
        QTest::newRow("list, Enter: No") << false << false << "bills";
        QTest::newRow("list, Sì") << false << true << "bills";
        QTest::newRow("detail, Enter: No") << true << false << "bills";
        QTest::newRow("detail, Sì") << true << true << "bills";
        QTest::newRow("ledger entry, Sì") << false << true << "ledger entry";
        QTest::newRow("no description, Sì") << false << true << "no description";
    }
    void f8ReversesAfterTheQuestion()
    {
        QFETCH(bool, fromDetail);
        QFETCH(bool, confirmed);
        QFETCH(QString, chosen);
        int number = 43;
        QString question = QStringLiteral("Stornare la registrazione n. 00043 del 14/12/2024 "
                                          "(Inc.Quiet.BIANCHI ANNA, totale 60,00)?");
        if (chosen == QLatin1String("ledger entry")) {
            number = 42;
            question = QStringLiteral("Stornare la registrazione n. 00042 del 14/12/2024 "
                                      "(VERSAMENTO, totale 150,00)?");
        } else if (chosen == QLatin1String("no description")) {
            Registration plain = cash(35.0);
            plain.description.clear();
            QCOMPARE(postRegistration(plain).number, 46);
            press(Qt::Key_F2);
            number = 46;
            question = QStringLiteral("Stornare la registrazione n. 00046 del 14/12/2024 "
                                      "(totale 35,00)?");
        }
        const QStringList before = booksState();
        choose(number);
        ModalAnswerer answers(Qt::Key_Return);
        if (fromDetail)
            answers.thenKey(Qt::Key_F8);
        if (confirmed)
            answers.then(yes());
        press(fromDetail ? Qt::Key_Return : Qt::Key_F8);
        QVERIFY(answers.waitForCount(fromDetail ? 2 : 1));
        backToWindow();
        QCOMPARE(answers.texts().constLast(), question);
        if (!confirmed) {
            QCOMPARE(booksState(), before);
            QCOMPARE(shown(JournalModel::Mark), (QStringList{"", "", "", ""}));
            return;
        }
        QCOMPARE(answers.seen().size(), fromDetail ? 2 : 1); // no error after the Sì
        const int reversal = chosen == QLatin1String("no description") ? 47 : 46;
        const QString original = QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
        QCOMPARE(shown().value(0), QStringLiteral("%1").arg(reversal, 5, 10, QLatin1Char('0')));
        QCOMPARE(shown(JournalModel::Mark).value(0), QStringLiteral("STORNO"));
        QCOMPARE(shown(JournalModel::Mark).value(shown().indexOf(original)), QStringLiteral("S"));
        QCOMPARE(shown(JournalModel::Description).value(0),
                 QStringLiteral("STORNO N.%1 DEL 14/12/2024").arg(original));
        QVERIFY(booksState().contains(QStringLiteral("marked 1/%1").arg(number)));
        QVERIFY(booksState().contains(QStringLiteral("marked 1/%1").arg(reversal)));
        const std::optional<BooksRegistration> originalRead =
            readBooksRegistration(1, number, WorkingDay);
        const std::optional<BooksRegistration> storno =
            readBooksRegistration(1, reversal, WorkingDay);
        QVERIFY(originalRead && storno);
        QCOMPARE(storno->total, -originalRead->total);
        QCOMPARE(storno->bills.size(), originalRead->bills.size());
        QCOMPARE(storno->ledger.size(), originalRead->ledger.size());
        for (qsizetype i = 0; i < storno->ledger.size(); ++i) {
            QVariantMap mirrored = originalRead->ledger.at(i).fields;
            std::swap(mirrored["ImportoEntrata"], mirrored["ImportoUscita"]);
            QCOMPARE(storno->ledger.at(i).fields, mirrored);
        }
        if (chosen == QLatin1String("ledger entry"))
            QCOMPARE(storno->ledger.size(), 1);
    }

    // Each refusal in the posting's words, nothing written. The change made by another
    // workstation after the detail was read is found at posting time, after the question.
    // F6 opens the recorded changes to the agency's tables, newest first, read only and a page
    // at a time as the cursor goes down with the keys; the chosen change's values are shown
    // whole; ESC closes it and writes nothing.
    void f6ListsTheTableChanges_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one page") << 3;
        QTest::newRow("three pages") << 250;
    }

    void f6ListsTheTableChanges()
    {
        QFETCH(int, count);
        QVERIFY(
            box<QLabel>("lbLegenda")->text().contains(QStringLiteral("F6 = Modifiche archivi")));
        recordZoneChanges(count);
        QStringList keys;
        QStringList shownKeys;
        for (int i = count; i >= 1; --i)
            keys << QStringLiteral("Z%1").arg(i);
        int firstPage = -1;
        QString values;
        QString who;
        bool escapeClosed = false;
        ModalAnswerer answers;
        answers.then([&](QWidget *window) {
            auto *dialog = qobject_cast<TableChangesDialog *>(window);
            QVERIFY(dialog);
            const TableChangesModel &model = dialog->changes();
            firstPage = model.rowCount();
            QTableView *list = dialog->list();
            QCOMPARE(QApplication::focusWidget(), list);
            who = model.data(model.index(0, TableChangesModel::Who), Qt::DisplayRole).toString();
            values = dialog->findChild<QLabel *>(QStringLiteral("lbValori"))->text();
            for (int i = 0; i < 10 && model.canFetchMore(QModelIndex()); ++i) {
                QCoreApplication::processEvents(); // the list laid out for the changes it has
                QTest::keyClick(list, Qt::Key_PageDown);
                QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
            }
            for (int row = 0; row < model.rowCount(); ++row)
                shownKeys << model.data(model.index(row, TableChangesModel::Key), Qt::DisplayRole)
                                 .toString();
            if (count > 1) {
                QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
                QTest::keyClick(list, Qt::Key_Down);
                QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lbValori"))->text(),
                         QStringLiteral("Zone Z%1 di %2\nPrima: Descrizione=PRIMA %1\n"
                                        "Dopo: Descrizione=DOPO %1")
                             .arg(count - 1)
                             .arg(who));
            }
            QTest::keyClick(list, Qt::Key_Escape);
            escapeClosed = !dialog->isVisible();
        });
        const QStringList before = booksState();
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(firstPage, qMin(count, 100));
        QCOMPARE(shownKeys, keys);
        QVERIFY(escapeClosed);
        if (count == 0) {
            QCOMPARE(values, QStringLiteral("Nessuna modifica registrata agli archivi."));
        } else {
            QVERIFY(who.endsWith(QLatin1Char('@') + QSysInfo::machineHostName()));
            QCOMPARE(values, QStringLiteral("Zone Z%1 di %2\nPrima: Descrizione=PRIMA %1\n"
                                            "Dopo: Descrizione=DOPO %1")
                                 .arg(count)
                                 .arg(who));
        }
        QCOMPARE(booksState(), before);
    }

    void refusalsAreShown_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("carry-forward")
            << "" << 0
            << "Lo storno non è stato registrato: il riporto del giorno (registrazione n. "
               "00000) non si storna.";
        QTest::newRow("a reversal")
            << "reversed 42" << 46
            << "Lo storno non è stato registrato: la registrazione n. 00046 è a sua volta uno "
               "storno e non si storna.";
        QTest::newRow("already reversed")
            << "reversed 42" << 42
            << "Lo storno non è stato registrato: la registrazione n. 00042 è già stata "
               "stornata.";
        QTest::newRow("another desk")
            << "desk 2" << 42
            << "Lo storno non è stato registrato: la registrazione n. 00042 è della cassa 2: "
               "qui si stornano solo le registrazioni della cassa 1.";
        QTest::newRow("the day before")
            << "day before" << 45
            << "Lo storno non è stato registrato: la registrazione n. 00045 è del 13/12/2024, "
               "non della data di lavoro della cassa (14/12/2024): le correzioni dei giorni "
               "passati spettano alla contabilità.";
        QTest::newRow("changed since the detail was read")
            << "read, then reversed elsewhere" << 42
            << "Lo storno non è stato registrato: la registrazione n. 00042 è stata cambiata da "
               "un'altra postazione dopo che è stata letta; rileggerla e decidere di nuovo.";
        QTest::newRow("reversal mark cleared by hand")
            << "reversed 42, mark cleared" << 42
            << "Lo storno non è stato registrato: la registrazione n. 00042 è già stata stornata "
               "dalla n. 00046, anche se non ne porta più il segno; non si storna una seconda "
               "volta.";
    }
    void refusalsAreShown()
    {
        QFETCH(QString, setup);
        QFETCH(int, number);
        QFETCH(QString, message);
        if (setup.startsWith(QLatin1String("reversed 42"))) {
            reverseElsewhere(42);
            if (setup.endsWith(QLatin1String("mark cleared")))
                Database::of(FondoDat).exec(
                    QStringLiteral("UPDATE Movimenti SET Stornato = (1 = 0) WHERE Cassa = 1 AND "
                                   "NumeroRegistrazione = 42"));
            press(Qt::Key_F2);
        } else if (setup == QLatin1String("desk 2")) {
            typeInto(box<QLineEdit>("edCassa"), QStringLiteral("2"));
            press(Qt::Key_F2);
        } else if (setup == QLatin1String("day before")) {
            showFrom(QStringLiteral("13122024"));
        }
        choose(number);
        const bool changed = setup.startsWith(QLatin1String("read"));
        if (changed) {
            ModalAnswerer detail(Qt::Key_Escape);
            press(Qt::Key_Return);
            QVERIFY(detail.waitForCount(1));
            backToWindow();
            reverseElsewhere(number);
        }
        // Refusals found only under the lock come after the question.
        const bool asked = changed || setup.endsWith(QLatin1String("mark cleared"));
        const QStringList before = booksState();
        ModalAnswerer answers(Qt::Key_Return);
        if (asked)
            answers.then(yes());
        press(Qt::Key_F8);
        QVERIFY(answers.waitForCount(asked ? 2 : 1));
        QCOMPARE(answers.texts().constLast(), message);
        QCOMPARE(answers.seen().constLast().icon, QMessageBox::Warning);
        QCOMPARE(booksState(), before);
    }
};

DESK_TEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
