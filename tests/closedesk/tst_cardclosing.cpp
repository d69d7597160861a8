// The day's card payments in the closing, on SQLite and PostgreSQL: per terminal and circuit with
// the refunds netted, the terminals' card totals apart from the bank transfers; the count asking
// each terminal's batch total with the keys, a total short by 0,01 shown, recorded and sealed;
// the recorded closing read back and printed by deskadmin as text and as PDF; a closing sealed
// before the terminals were kept still verified; the closing's windows fit a small screen.

#include "closedesk/ClosingReport.h"
#include "closedesk/ClosingSeal.h"
#include "closedesk/DayClosing.h"
#include "closedesk/DayClosingWindow.h"
#include "closedesk/RecordedClosing.h"
#include "posting/RegistrationSeal.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Registrations.h"
#include "tests/support/ScreenLayout.h"
#include "tests/support/TempAliases.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStandardPaths>
#include <QtTest>

using desk::closedesk::DayClosing;
using desk::closedesk::RecordedClosing;
using desk::store::Database;
using desk::store::FondoDat;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;
using namespace desk::test::registrations;

namespace {

using Engine = TempAliases::Engine;

const QString TerminalOne = QStringLiteral("30041527"); // desk 1's own
const QString TerminalTwo = QStringLiteral("30041528"); // desk 2's, used at desk 1 this day

// A registration of desk 1 on the working day: its header, one column row and its drawer's cash,
// a bank transfer when given.
void addRegistration(TempAliases &aliases, int number, double total, double cash,
                     double transferred = 0)
{
    const QVariantMap key{
        {"Cassa", 1}, {"NumeroRegistrazione", number}, {"DataRegistrazione", WorkingDay}};
    QVariantMap header = key;
    header.insert({{"CausaleMastrino", "MO10"},
                   {"TotaleOperazione", total},
                   {"DescrizioneOperazione", "VERSAMENTO"},
                   {"Storno", total < 0},
                   {"Stornato", false}});
    aliases.insert(QStringLiteral("Movimenti"), header);
    QVariantMap column = key;
    column.insert({{"Colonna", "ASSI"},
                   {"ColonnaEntrata", total > 0 ? total : 0.0},
                   {"ColonnaUscita", total < 0 ? -total : 0.0},
                   {"CausaleMastrino", "MO10"}});
    aliases.insert(QStringLiteral("Colonne"), column);
    if (cash != 0) {
        QVariantMap drawer = key;
        drawer.insert({{"ABICAB", "000000001"},
                       {"CausaleMastrino", "MO10"},
                       {"ContanteEuro", cash},
                       {"AssegnoEuro", 0.0},
                       {"ContanteLire", 0.0},
                       {"AssegnoLire", 0.0}});
        aliases.insert(QStringLiteral("Finanziario"), drawer);
    }
    if (transferred != 0) {
        QVariantMap transfer = key;
        transfer.insert({{"ABICAB", "030602000"},
                         {"NumeroCC", "000000012345"},
                         {"CausaleMastrino", "MO10"},
                         {"ContanteEuro", transferred}});
        aliases.insert(QStringLiteral("Finanziario"), transfer);
    }
}

CardSlip slip(const QString &circuit, const QString &terminal, const QString &approval,
              double amount)
{
    return {circuit, terminal, approval.right(6), approval, QStringLiteral("1234"), amount};
}

// Desk 1's day: 40 in cash and 60 transferred; 150 by card on its own terminal (Visa and
// PagoBANCOMAT); 100 on desk 2's terminal (Mastercard and Visa); a Visa refund of 20 on its own.
void addCardDay(TempAliases &aliases)
{
    addCardTerminals(aliases);
    for (const auto &[circuit, description] :
         {std::pair{"PAGOBANCOMAT", "PagoBANCOMAT"}, std::pair{"VISA", "Visa"},
          std::pair{"MASTERCARD", "Mastercard"}})
        aliases.insert(QStringLiteral("CircuitiCarta"),
                       {{"Circuito", circuit}, {"Descrizione", description}});
    addRegistration(aliases, 1, 100, 40, 60);
    addRegistration(aliases, 2, 150, 0);
    writeCardPayments(aliases, 1, 2, WorkingDay,
                      {slip("VISA", TerminalOne, "A00001", 100),
                       slip("PAGOBANCOMAT", TerminalOne, "A00002", 50)});
    addRegistration(aliases, 3, 100, 0);
    writeCardPayments(
        aliases, 1, 3, WorkingDay,
        {slip("MASTERCARD", TerminalTwo, "A00003", 70), slip("VISA", TerminalTwo, "A00004", 30)});
    addRegistration(aliases, 4, -20, 0);
    writeCardPayments(aliases, 1, 4, WorkingDay, {slip("VISA", TerminalOne, "R00005", -20)});
}

// The terminals' figures of the first recorded closing, by terminal: expected and counted cents.
QMap<QString, std::pair<qint64, qint64>> recordedTerminals()
{
    const QVariantList row = Database::of(FondoDat).readRow(
        QStringLiteral("SELECT Terminali FROM Chiusure WHERE Cassa = 1 AND NumeroChiusura = 1"));
    QMap<QString, std::pair<qint64, qint64>> terminals;
    for (const QJsonValue &value :
         QJsonDocument::fromJson(row.value(0).toString().toUtf8()).array())
        terminals.insert(value[QLatin1String("terminale")].toString(),
                         {qint64(value[QLatin1String("atteso")].toDouble()),
                          qint64(value[QLatin1String("contato")].toDouble())});
    return terminals;
}

QString lineWith(const QString &text, const QString &caption)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().startsWith(caption))
            return line.simplified();
    return QString();
}

desk::test::ProgramOutcome deskadmin(const QStringList &args)
{
    Database::closeAll();
    return desk::test::runProgram(QStringLiteral(DESKADMIN_PATH),
                                  QStringList{QStringLiteral("report")} + args);
}

// The drawer's 40 as two notes of 20 (the fifth denomination), nothing else in the drawer, then
// each terminal's batch total: desk 1's as the books say, desk 2's 0,01 short.
const QStringList CountWithTerminals{"", "", "", "", "2", "", "", "", "",       "",     "",
                                     "", "", "", "", "",  "", "", "", "130,00", "99,99"};

} // namespace

class TestCardClosing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

private Q_SLOTS:
    void initTestCase_data() { TempAliases::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        m_aliases = std::make_unique<TempAliases>(engine);
        m_aliases->addAgency();
        addCardDay(*m_aliases);
    }

    void cleanup()
    {
        Database::closeAll();
        m_aliases.reset();
    }

    // Each terminal and circuit of the day: payments and refunds counted, amounts netted; the
    // pages list them under their terminal.
    void cardsPerTerminalAndCircuit_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("circuit");
        QTest::addColumn<int>("payments");
        QTest::addColumn<int>("refunds");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown"); // the line of the pages' cards table
        QTest::newRow("own terminal, PagoBANCOMAT")
            << TerminalOne << "PAGOBANCOMAT" << 1 << 0 << 50.0 << "PagoBANCOMAT 1 0 50,00";
        QTest::newRow("own terminal, Visa with its refund")
            << TerminalOne << "VISA" << 1 << 1 << 80.0 << "Visa 1 1 80,00";
        QTest::newRow("desk 2's terminal, Mastercard")
            << TerminalTwo << "MASTERCARD" << 1 << 0 << 70.0 << "Mastercard 1 0 70,00";
        QTest::newRow("desk 2's terminal, Visa")
            << TerminalTwo << "VISA" << 1 << 0 << 30.0 << "Visa 1 0 30,00";
    }
    void cardsPerTerminalAndCircuit()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, circuit);
        QFETCH(int, payments);
        QFETCH(int, refunds);
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const DayClosing day = DayClosing::read(1, WorkingDay);
        const auto line =
            std::find_if(day.cardLines.cbegin(), day.cardLines.cend(), [&](const auto &l) {
                return l.terminal == terminal && l.circuit == circuit;
            });
        QVERIFY(line != day.cardLines.cend());
        QCOMPARE(line->payments, payments);
        QCOMPARE(line->refunds, refunds);
        QCOMPARE(line->amount, amount);
        QCOMPARE(day.cardLines.size(), 4);

        const QString text = desk::closedesk::ClosingReport::of(day).toText();
        const QString table = text.section(QStringLiteral("Pagamenti con carta"), 1);
        const QString ofTerminal =
            table.section(QStringLiteral("Terminale %1").arg(terminal), 1)
                .section(QStringLiteral("Totale terminale %1").arg(terminal), 0, 0);
        QVERIFY2(ofTerminal.simplified().contains(shown), qPrintable(table));
    }

    // Each terminal's total is what its batch report should say; desk 1's own terminal is asked
    // for, and desk 2's because the day used it. The card totals onto the terminals' accounts
    // are their own line of the settlement, the bank transfer stays alone among the transfers.
    void terminalsAndTheirSettlement()
    {
        const DayClosing day = DayClosing::read(1, WorkingDay);
        QCOMPARE(day.terminals.size(), 2);
        QCOMPARE(day.terminals[0].terminal, TerminalOne);
        QCOMPARE(day.terminals[0].description, QStringLiteral("POS SPORTELLO 1"));
        QCOMPARE(day.terminals[0].amount, 130.0);
        QCOMPARE(day.terminals[0].payments, 2);
        QCOMPARE(day.terminals[0].refunds, 1);
        QCOMPARE(day.terminals[1].terminal, TerminalTwo);
        QCOMPARE(day.terminals[1].amount, 100.0);
        QCOMPARE(day.cardsTotal, 230.0);
        QCOMPARE(day.settlement.cards, 230.0);
        QCOMPARE(day.settlement.cardsCount, 3);
        QCOMPARE(day.settlement.bankTransfers.size(), 1);
        QCOMPARE(day.settlement.bankTransfers[0].amount, 60.0);
        QCOMPARE(day.settlement.total, 330.0);
        QCOMPARE(day.difference, 0.0);

        const QString text = desk::closedesk::ClosingReport::of(day).toText();
        QCOMPARE(lineWith(text, QStringLiteral("Carte di pagamento")),
                 QStringLiteral("Carte di pagamento (accredito sui c/c dei terminali) 3 230,00"));
        QCOMPARE(lineWith(text, QStringLiteral("Totale carte")),
                 QStringLiteral("Totale carte 4 1 230,00"));
        const desk::test::ProgramOutcome report =
            deskadmin({"--desk", "1", "--date", WorkingDay.toString(Qt::ISODate)});
        QCOMPARE(report.exitCode, 0);
        QCOMPARE(lineWith(report.out, QStringLiteral("Totale terminale 30041527")),
                 QStringLiteral("Totale terminale 30041527 2 1 130,00"));
    }

    // F3 asks each terminal's batch total after the drawer; the comparison shows each expected,
    // counted and their difference, desk 2's terminal 0,01 short; F9 records and seals them, and
    // the recorded closing prints them again, as text and as PDF.
    void countsEachTerminalWithTheKeys()
    {
        desk::closedesk::DayClosingWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList shown;
        QString totalDifference;
        ModalAnswerer answers;
        answers.then([&](QWidget *count) {
            for (const QString &entry : CountWithTerminals.mid(0, CountWithTerminals.size() - 1)) {
                QTest::keyClicks(QApplication::focusWidget(), entry);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QCOMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("terminalTotal") + TerminalTwo);
            QTest::keyClicks(QApplication::focusWidget(), CountWithTerminals.last());
            for (int line : {5, 6}) {
                QStringList figures;
                for (const char *label : {"lbAtteso", "lbContato", "lbDifferenza", "lbEsito"})
                    figures << count
                                   ->findChild<QLabel *>(QLatin1String(label) +
                                                         QString::number(line))
                                   ->text();
                shown << figures.join(QLatin1Char(' '));
            }
            totalDifference =
                count->findChild<QLabel *>(QStringLiteral("lbDifferenzaComplessiva"))->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QVERIFY(answers.waitForCount(1));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(shown, (QStringList{"130,00 130,00 0,00 In pari", "100,00 99,99 -0,01 Ammanco"}));
        QCOMPARE(totalDifference, QStringLiteral("Differenza complessiva in Euro: -0,01 Ammanco"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QCOMPARE(window.deskStatusBar()->notice(), QStringLiteral("Chiusura n. 1 registrata."));
        QCOMPARE(recordedTerminals(),
                 (QMap<QString, std::pair<qint64, qint64>>{{TerminalOne, {13000, 13000}},
                                                           {TerminalTwo, {10000, 9999}}}));
        QCOMPARE(Database::of(FondoDat)
                     .readRow(QStringLiteral("SELECT DifferenzaTotale FROM Chiusure"))
                     .value(0)
                     .toDouble(),
                 -0.01);
        QVERIFY(desk::closedesk::verifyClosingSeals(1).faults.isEmpty());

        const std::optional<RecordedClosing> recorded = RecordedClosing::read(1, 1);
        QVERIFY(recorded);
        QCOMPARE(recorded->comparison.terminals.size(), 2);
        QCOMPARE(recorded->comparison.terminals[1].difference(), -1);
        QCOMPARE(recorded->count.terminalCents.value(TerminalTwo), 9999);
        QCOMPARE(recorded->comparison.totalDifferenceCents(), -1);

        const QString wanted = QStringLiteral("Terminale POS 30041528 100,00 99,99 -0,01 Ammanco");
        const desk::test::ProgramOutcome text = deskadmin({"--desk", "1", "--counted", "1"});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(lineWith(text.out, QStringLiteral("Terminale POS 30041528")), wanted);
        QCOMPARE(lineWith(text.out, QStringLiteral("Totale terminale 30041528")),
                 QStringLiteral("Totale terminale 30041528 2 0 100,00"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        const QString pdf = m_aliases->folder() + QStringLiteral("/chiusura.pdf");
        QCOMPARE(deskadmin({"--desk", "1", "--counted", "1", "--pdf", pdf}).exitCode, 0);
        const QString pages =
            desk::test::runProgram(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .out;
        QCOMPARE(lineWith(pages, QStringLiteral("Terminale POS 30041528")), wanted);
    }

    // The closing window with its pages and the count with both terminals of the day fit the
    // smallest screen an agency has.
    void windowsFitTheSmallestScreen_data()
    {
        QTest::addColumn<bool>("count");
        QTest::newRow("closing window, pages shown") << false;
        QTest::newRow("count") << true;
    }

    void windowsFitTheSmallestScreen()
    {
        QFETCH(bool, count);
        desk::closedesk::DayClosingWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(window.shownPages(), 1);
        QStringList beyond = desk::test::beyondSmallestScreen(&window);
        if (count) {
            ModalAnswerer answers;
            answers.then([&](QWidget *dialog) {
                QCOMPARE(dialog->objectName(), QStringLiteral("DrawerCountDialog"));
                QVERIFY(
                    dialog->findChild<QWidget *>(QStringLiteral("terminalTotal") + TerminalTwo));
                beyond = desk::test::beyondSmallestScreen(dialog);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            QVERIFY(answers.waitForCount(1));
        }
        QCOMPARE(beyond.join(QStringLiteral(", ")), QString());
    }

    // The seal covers the terminals' figures: a counted total changed by hand breaks it.
    void terminalsChangedByHandBreakTheSeal()
    {
        desk::closedesk::DrawerCount count;
        count.pieces[4] = 2;
        count.terminalCents = {{TerminalOne, 13000}, {TerminalTwo, 9999}};
        RecordedClosing::record(1, WorkingDay, count);
        QVERIFY(desk::closedesk::verifyClosingSeals(1).faults.isEmpty());
        m_aliases->exec(QString::fromLatin1(FondoDat),
                        QStringLiteral("UPDATE Chiusure SET Terminali = replace(Terminali, "
                                       "'9999', '10000')"));
        QCOMPARE(recordedTerminals().value(TerminalTwo), (std::pair<qint64, qint64>{10000, 10000}));
        const desk::closedesk::ClosingSealCheck check = desk::closedesk::verifyClosingSeals(1);
        QCOMPARE(check.faults.size(), 1);
        QVERIFY(check.faults[0].what.contains(QStringLiteral("non corrisponde al suo sigillo")));
    }

    // A closing sealed by the rule before the terminals were kept (version 2, without them) still
    // verifies by that rule.
    void closingSealedBeforeTheTerminalsStillVerifies()
    {
        RecordedClosing::record(1, WorkingDay, desk::closedesk::DrawerCount());
        m_aliases->exec(QString::fromLatin1(FondoDat),
                        QStringLiteral("UPDATE Chiusure SET Terminali = NULL"));
        const QString oldSeal = desk::posting::sealOf(
            QString(), desk::posting::sealHeader(1, false, 2) +
                           desk::posting::sealedRowsText(
                               QStringLiteral("Chiusure"),
                               QStringLiteral("Cassa = ? AND NumeroChiusura = ?"), {1, 1}, 2));
        Database::of(FondoDat).write(QStringLiteral("UPDATE SigilliChiusure SET Sigillo = ?, "
                                                    "Versione = 2 WHERE NumeroChiusura = 1"),
                                     {oldSeal});
        QVERIFY(desk::closedesk::verifyClosingSeals(1).faults.isEmpty());
        const std::optional<RecordedClosing> recorded = RecordedClosing::read(1, 1);
        QVERIFY(recorded);
        QVERIFY(recorded->comparison.terminals.isEmpty());
        // The same row by the terminals' rule does not match the old seal: the rule was chosen
        // by the version, not by chance.
        QVERIFY(desk::posting::sealOf(QString(),
                                      desk::posting::sealHeader(1, false, 3) +
                                          desk::posting::sealedRowsText(
                                              QStringLiteral("Chiusure"),
                                              QStringLiteral("Cassa = ? AND NumeroChiusura = ?"),
                                              {1, 1}, 3)) != oldSeal);
    }
};

DESK_TEST_MAIN(TestCardClosing)
#include "tst_cardclosing.moc"
