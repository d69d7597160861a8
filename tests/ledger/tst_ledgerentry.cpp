// The accounting screen driven with the operator's keys: what reaches Coge, what stays in the
// entry, and how the boxes and keys behave.

#include "LedgerFixture.h"

#include "ledger/LedgerEntryData.h"
#include "ledger/LedgerEntryDialog.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/store/Database.h"
#include "runtime/store/Schema.h"
#include "tests/support/ScreenLayout.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace Schema = desk::store::Schema;
using desk::store::Table;
using namespace desk::test;

namespace {

// A Coge row is read through the positions of the CogeTmp schema too. That works because a Coge
// row begins with the CogeTmp columns in the same order, which confirmedEntryIsCopiedIntoLedger
// checks by comparing the leading part of the two rows.
QVariant fieldOf(const Table::Row &row, const QString &field)
{
    return row.value(Schema::find(QStringLiteral("CogeTmp"))->indexOf(field));
}

// A field of the entry being composed, as the screen's data module holds it.
QVariant entryValue(const QString &field)
{
    // The data module exists while the accounting screen is open and openEntryData() is null once
    // the link has ended, so this has to be called from inside a link callback.
    return openEntryData()->entry().value(field);
}

// A hidden label reads as an empty string, just like one that is absent or blank, so a test can
// compare the text the operator sees without asking about visibility separately.
QString labelText(QWidget *window, const QString &name)
{
    const auto *label = window->findChild<QLabel *>(name);
    return label && label->isVisible() ? label->text() : QString();
}

// The partita and contropartita as the six code boxes show them.
QString shownAccount(QWidget *screen, bool contropartita)
{
    // The order mastro, conto, sottoconto matters because the codes are joined as they stand, with
    // no padding. Boxes holding 20, 01 and 12 give "200112", the same form in which the entry
    // stores the account.
    const QStringList names =
        contropartita ? QStringList{"contropartitaMastroBox", "contropartitaContoBox",
                                    "contropartitaSottocontoBox"}
                      : QStringList{"partitaMastroBox", "partitaContoBox", "partitaSottocontoBox"};
    QString account;
    for (const QString &name : names)
        account += box(screen, name)->text();
    return account;
}

// F2 and a Yes to "Confermi la registrazione?".
void confirm(QDialog &screen, ModalAnswerer &answerer)
{
    // The answer is queued before F2 because the question is modal: press does not return until it
    // has been answered.
    answerer.thenKey(Qt::Key_Return);
    press(&screen, Qt::Key_F2);
}

// Nothing here moves the focus, so the caller must already be on the reason box: at the start of
// the entry, after F5, or after Return has wrapped round to it. Return then leaves the box, which
// is what makes the screen look the code up and propose the accounts. The focus ends on
// causaleDescriptionBox.
void chooseReason(QDialog &screen, const QString &code)
{
    type(&screen, code);
    press(&screen, Qt::Key_Return);
}

} // namespace

// A test hands link a callback that plays the operator while the screen is up. What the callback
// sees is copied into locals and mostly checked after link returns, because a failing QCOMPARE
// inside a lambda leaves just the lambda and not the test. Tests with a _data partner run once per
// row.
class LedgerEntryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LedgerFixture> m_fixture;

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row as well as every plain test, so no row
    // sees the ledger lines or dropped tables of another.
    void init() { m_fixture = std::make_unique<LedgerFixture>(); }
    // Releasing the fixture here means the old one is gone before init builds the next. Assigning
    // over it in init would construct the new fixture while the old one was still alive.
    void cleanup() { m_fixture.reset(); }

    void confirmedEntryIsCopiedIntoLedger()
    {
        // Both flags start false, so the checks below also fail if the callback never runs.
        bool moduleDuringEntry = false;
        bool openAfterNo = false;
        QList<ModalAnswerer::Seen> seen;
        // The 100 and 25 passed after the callback are the incoming and outgoing amounts; they
        // come back below as ImportoEntrata and ImportoUscita.
        m_fixture->link(
            [&](QDialog &screen, ModalAnswerer &answerer) {
                moduleDuringEntry = openEntryData() != nullptr;
                chooseReason(screen, "R02");
                // chooseReason has stopped on causaleDescriptionBox, so one more Return is needed
                // to reach extraDescriptionBox, where the note is typed.
                press(&screen, Qt::Key_Return);
                type(&screen, "nota");
                enterTo(&screen, "sundryAmountBox");
                // The decimal comma follows the Italian locale set up by the application object;
                // the ledger must hold 12.5.
                type(&screen, "12,5");
                enterTo(&screen, "documentNumberBox");
                type(&screen, "D123");
                enterTo(&screen, "referenceBox");
                type(&screen, "RIF9");
                // yearBox comes straight after referenceBox, so a single Return is enough to reach
                // it.
                press(&screen, Qt::Key_Return);
                type(&screen, "2024");
                answerer.thenKey(Qt::Key_Escape); // No: the screen stays
                press(&screen, Qt::Key_F2);
                openAfterNo = screen.isVisible();
                confirm(screen, answerer);
                // The list is copied out while the answerer is at hand, since it is reached just
                // through this callback.
                seen = answerer.seen();
            },
            100, 25);

        QVERIFY(moduleDuringEntry);
        QVERIFY(openAfterNo);
        QVERIFY(!openEntryData());
        // The three windows are the accounting screen itself, the question answered No and the
        // question answered Yes. Index 1 is therefore the first question, not the screen.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1].title, QString("Aggancio contabile"));
        QCOMPARE(seen[1].text, QString("Confermi la registrazione?"));
        QCOMPARE(seen[1].icon, QMessageBox::Question);

        const auto ledger = LedgerFixture::rows("Coge");
        const auto entry = LedgerFixture::rows("CogeTmp");
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(entry.size(), 1); // the last entry stays until the next one starts
        // Coge may have more columns than CogeTmp, so the comparison covers the leading columns
        // that both share. It is also what allows fieldOf to read the ledger row below.
        QCOMPARE(ledger[0].mid(0, entry[0].size()), entry[0]);
        const Table::Row &row = ledger[0];
        QCOMPARE(fieldOf(row, "Cassa").toInt(), LedgerFixture::Desk);
        QCOMPARE(fieldOf(row, "NumeroRegistrazione").toInt(), LedgerFixture::Numero);
        QCOMPARE(fieldOf(row, "DataRegistrazione").toDate(), LedgerFixture::registrationDate());
        // The document date was never typed, so this checks that it starts out equal to the
        // registration date.
        QCOMPARE(fieldOf(row, "DataDocumento").toDate(), LedgerFixture::registrationDate());
        QCOMPARE(fieldOf(row, "Causale").toString(), QString("R02"));
        QCOMPARE(fieldOf(row, "DescrizioneCausale").toString(), QString("VERSAMENTO BANCA"));
        // The note was typed in small letters; it is stored in capitals.
        QCOMPARE(fieldOf(row, "DescrizioneAggiuntiva").toString(), QString("NOTA"));
        // The two letters and two accounts below were not typed either. They are what reason R02
        // proposed, carried through to the ledger.
        QCOMPARE(fieldOf(row, "DaAvConto").toString(), QString("a"));
        QCOMPARE(fieldOf(row, "Conto").toString(), QString("10000001"));
        QCOMPARE(fieldOf(row, "DaAvContropartita").toString(), QString("d"));
        QCOMPARE(fieldOf(row, "Contropartita").toString(), QString("05010001"));
        QCOMPARE(fieldOf(row, "ImportoEntrata").toDouble(), 100.0);
        QCOMPARE(fieldOf(row, "ImportoUscita").toDouble(), 25.0);
        QCOMPARE(fieldOf(row, "Varie").toDouble(), 12.5);
        QCOMPARE(fieldOf(row, "NumeroDocumento").toString(), QString("D123"));
        QCOMPARE(fieldOf(row, "Riferimento").toString(), QString("RIF9"));
        QCOMPARE(fieldOf(row, "Anno").toString(), QString("2024"));
        // Riga is checked for presence and not for a particular number.
        QVERIFY(!fieldOf(row, "Riga").isNull());
        // The null check is separate because a null QVariant also converts to 0 and would satisfy
        // the comparison that follows.
        QVERIFY(!fieldOf(row, "Flag").isNull());
        QCOMPARE(fieldOf(row, "Flag").toInt(), 0);
    }

    // Twelve controls with two keys each give 24 rows. They cover the reason, all eight account
    // boxes, an amount, the date and the year, so a kind of box that swallowed ESC or F2 would
    // show up by name.
    void keysWorkFromEveryControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("ledgerRows");
        for (const char *control :
             {"causaleBox", "partitaSignBox", "partitaMastroBox", "partitaContoBox",
              "partitaSottocontoBox", "contropartitaSignBox", "contropartitaMastroBox",
              "contropartitaContoBox", "contropartitaSottocontoBox", "entryAmountBox",
              "documentDateBox", "yearBox"}) {
            // ledgerRows is the number of rows expected afterwards: 0 for an abandoned entry, 1
            // for a confirmed one.
            QTest::addRow("ESC in %s", control) << QString(control) << int(Qt::Key_Escape) << 0;
            QTest::addRow("F2 in %s", control) << QString(control) << int(Qt::Key_F2) << 1;
        }
    }

    void keysWorkFromEveryControl()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, ledgerRows);
        bool closed = false;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            chooseReason(screen, "R02");
            enterTo(&screen, control);
            // This guards the row's meaning: without it a key could be tried from the wrong box
            // and still pass. If it fails it returns from the lambda alone, closed stays false,
            // and the check after the link fails too.
            QCOMPARE(focusName(&screen), control);
            // F2 needs its Yes queued beforehand; the ESC rows go through the same line.
            answerer.thenKey(Qt::Key_Return);
            press(&screen, Qt::Key(key));
            closed = !screen.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(LedgerFixture::rows("Coge").size(), ledgerRows);
        // An abandoned entry is dropped from the work table as well.
        QCOMPARE(LedgerFixture::rows("CogeTmp").size(), ledgerRows);
    }

    // R01 holds the conto 20010000. For this agents' group the first four digits are kept and the
    // agent code is put after them as it stands: 2001 with 0123 gives 20010123, with 12 gives
    // 200112, and with no agent leaves 2001. R02 and R03 lie outside the group, so the agent given
    // to the link does not change their accounts.
    void reasonProposesAccounts_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("conto");
        QTest::addColumn<QString>("contoText");
        QTest::addColumn<QString>("contropartita");
        QTest::addColumn<QString>("contropartitaText");
        QTest::newRow("agents' group, agent 0123") << "R01"
                                                   << "0123"
                                                   << "20010123"
                                                   << "AGENTE ROSSI"
                                                   << "20020001"
                                                   << "PREMI INCASSATI";
        QTest::newRow("agents' group, short agent") << "R01"
                                                    << "12"
                                                    << "200112"
                                                    << "CODICE INESISTENTE"
                                                    << "20020001"
                                                    << "PREMI INCASSATI";
        QTest::newRow("agents' group, no agent") << "R01"
                                                 << ""
                                                 << "2001"
                                                 << "CODICE INESISTENTE"
                                                 << "20020001"
                                                 << "PREMI INCASSATI";
        QTest::newRow("other partita") << "R02"
                                       << "0123"
                                       << "10000001"
                                       << "BANCA POPOLARE"
                                       << "05010001"
                                       << "CASSA CONTANTI";
        QTest::newRow("partita not in the chart") << "R03"
                                                  << "0123"
                                                  << "99990001"
                                                  << "CODICE INESISTENTE"
                                                  << "21000001"
                                                  << "PROVVIGIONI";
    }

    void reasonProposesAccounts()
    {
        QFETCH(QString, reason);
        QFETCH(QString, agent);
        QFETCH(QString, conto);
        QFETCH(QString, contoText);
        QFETCH(QString, contropartita);
        QFETCH(QString, contropartitaText);
        QString shownConto, shownContropartita, shownContoText, shownContropartitaText;
        // The agent travels as the last argument of link, so the proposal depends on the reason
        // typed and on what the calling program passed in.
        m_fixture->link(
            [&](QDialog &screen, ModalAnswerer &answerer) {
                chooseReason(screen, reason);
                // The boxes have to be read before confirm, because a Yes closes the screen.
                shownConto = shownAccount(&screen, false);
                shownContropartita = shownAccount(&screen, true);
                shownContoText = box(&screen, "partitaDescriptionBox")->text();
                shownContropartitaText = box(&screen, "contropartitaDescriptionBox")->text();
                // Every row is confirmed, including those showing CODICE INESISTENTE: an account
                // that is not in the chart is reported to the operator but does not stop the
                // registration.
                confirm(screen, answerer);
            },
            100, 0, agent);
        QCOMPARE(shownConto, conto);
        QCOMPARE(shownContropartita, contropartita);
        QCOMPARE(shownContoText, contoText);
        QCOMPARE(shownContropartitaText, contropartitaText);
        const auto ledger = LedgerFixture::rows("Coge");
        QCOMPARE(ledger.size(), 1);
        // The ledger must hold the same joined code the boxes showed, so the short codes 200112
        // and 2001 are not filled up with zeros on the way.
        QCOMPARE(fieldOf(ledger[0], "Conto").toString(), conto);
        QCOMPARE(fieldOf(ledger[0], "Contropartita").toString(), contropartita);
    }

    // Each box is tried with a key it refuses and with a capital it accepts. The accepted capital
    // differs from the letter R02 proposed, so a box that ignored it would be noticed.
    void letterBoxesTakeOnlyDebitAndCredit_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // R02 proposes "a" for the partita and "d" for the contropartita.
        QTest::newRow("x rejected") << "partitaSignBox"
                                    << "DaAvConto"
                                    << "x"
                                    << "a";
        QTest::newRow("D stored as d") << "partitaSignBox"
                                       << "DaAvConto"
                                       << "D"
                                       << "d";
        QTest::newRow("digit rejected") << "contropartitaSignBox"
                                        << "DaAvContropartita"
                                        << "5"
                                        << "d";
        QTest::newRow("A stored as a") << "contropartitaSignBox"
                                       << "DaAvContropartita"
                                       << "A"
                                       << "a";
    }

    // A refused key must leave the proposed letter standing and not blank the box: x over "a"
    // still shows "a". An accepted capital is turned into the small letter, in the box as well as
    // in the ledger.
    void letterBoxesTakeOnlyDebitAndCredit()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QString shown;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            chooseReason(screen, "R02");
            enterTo(&screen, control);
            type(&screen, typed);
            // The text is taken before Return, which shows that the letter is filtered and lowered
            // while it is being typed and not when the box is left.
            shown = box(&screen, control)->text();
            press(&screen, Qt::Key_Return);
            confirm(screen, answerer);
        });
        QCOMPARE(shown, stored);
        const auto ledger = LedgerFixture::rows("Coge");
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(fieldOf(ledger[0], field).toString(), stored);
    }

    // The reason supplies the account and the typed code replaces one of its three parts. R01
    // proposes 20 02 0001, so 00 in the conto gives 20000001 and 1 in the sottoconto gives 20021.
    // R02 proposes 10 00 0001, so 20 in the mastro gives 20000001 and the pair of signs in the
    // conto gives 10-'0001.
    void leavingCodeBoxStoresAccount_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("description");
        QTest::newRow("contropartita conto") << "R01"
                                             << "contropartitaContoBox"
                                             << "00"
                                             << "Contropartita"
                                             << "20000001"
                                             << "AGENTI DIVERSI";
        QTest::newRow("short sottoconto, joined as typed") << "R01"
                                                           << "contropartitaSottocontoBox"
                                                           << "1"
                                                           << "Contropartita"
                                                           << "20021"
                                                           << "CODICE INESISTENTE";
        QTest::newRow("partita mastro") << "R02"
                                        << "partitaMastroBox"
                                        << "20"
                                        << "Conto"
                                        << "20000001"
                                        << "AGENTI DIVERSI";
        QTest::newRow("sign and apostrophe kept as typed") << "R02"
                                                           << "partitaContoBox"
                                                           << "-'"
                                                           << "Conto"
                                                           << "10-'0001"
                                                           << "CODICE INESISTENTE";
    }

    // Only the box under test is typed into; the other two parts come from the proposal, so the
    // stored account shows that all three boxes are joined again when one is left.
    void leavingCodeBoxStoresAccount()
    {
        QFETCH(QString, reason);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, account);
        QFETCH(QString, description);
        QString stored, shownDescription;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &) {
            chooseReason(screen, reason);
            enterTo(&screen, control);
            type(&screen, typed);
            // Return leaves the box, and that is the moment the account is stored and its
            // description looked up.
            press(&screen, Qt::Key_Return);
            // Nothing is confirmed in this test, so the value is read from the open entry and not
            // from Coge.
            stored = entryValue(field).toString();
            // The field name also selects the side of the screen, since each side has its own
            // description box.
            shownDescription = box(&screen, field == "Conto" ? "partitaDescriptionBox"
                                                             : "contropartitaDescriptionBox")
                                   ->text();
        });
        QCOMPARE(stored, account);
        QCOMPARE(shownDescription, description);
    }

    // F5 must do the same from the reason, from either account, from an amount and from the
    // document number.
    void clearKeepsAmountsAndContropartita_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *control : {"causaleBox", "contropartitaContoBox", "partitaSottocontoBox",
                                    "entryAmountBox", "documentNumberBox"})
            QTest::newRow(control) << QString(control);
    }

    // F5 drops the reason and what came with it but keeps the amounts and the desk passed in by
    // the caller. The contropartita is split: its boxes go blank while the entry still holds
    // 05010001 until another reason replaces it.
    void clearKeepsAmountsAndContropartita()
    {
        QFETCH(QString, control);
        QString focusAfter;
        QVariantMap after;
        QStringList boxesAfter;
        m_fixture->link(
            [&](QDialog &screen, ModalAnswerer &answerer) {
                chooseReason(screen, "R02");
                // A document number is typed first so that there is something for F5 to remove.
                enterTo(&screen, "documentNumberBox");
                type(&screen, "D1");
                enterTo(&screen, control);
                press(&screen, Qt::Key_F5);
                focusAfter = focusName(&screen);
                // The fields are copied before the next reason is chosen, because R01 fills
                // several of them again.
                for (const char *field :
                     {"Conto", "NumeroDocumento", "DataDocumento", "Causale", "DescrizioneCausale",
                      "DaAvConto", "DaAvContropartita", "Contropartita", "ImportoEntrata",
                      "ImportoUscita", "Cassa"})
                    after.insert(field, entryValue(field));
                for (const char *name :
                     {"partitaMastroBox", "partitaContoBox", "partitaSottocontoBox",
                      "partitaDescriptionBox", "contropartitaMastroBox", "contropartitaContoBox",
                      "contropartitaSottocontoBox", "contropartitaDescriptionBox",
                      "entryAmountBox"})
                    boxesAfter << box(&screen, name)->text();
                // A new reason for the same amounts.
                chooseReason(screen, "R01");
                confirm(screen, answerer);
            },
            100, 25);
        QCOMPARE(focusAfter, QString("causaleBox"));
        // These must be null and not just empty or zero. QVariantMap also returns a null value for
        // a missing key, so a name added here has to be in the list copied after F5 as well, or
        // its check would pass without testing anything.
        for (const char *field : {"Conto", "NumeroDocumento", "DataDocumento", "Causale",
                                  "DescrizioneCausale", "DaAvConto", "DaAvContropartita"})
            QVERIFY2(after.value(field).isNull(), field);
        QCOMPARE(after.value("Contropartita").toString(), QString("05010001"));
        QCOMPARE(after.value("ImportoEntrata").toDouble(), 100.0);
        QCOMPARE(after.value("ImportoUscita").toDouble(), 25.0);
        QCOMPARE(after.value("Cassa").toInt(), LedgerFixture::Desk);
        // The eight blanks are the three code boxes and the description of each side; the ninth
        // box is the incoming amount in Italian format.
        QCOMPARE(boxesAfter, QStringList({"", "", "", "", "", "", "", "", "100,00"}));

        const auto ledger = LedgerFixture::rows("Coge");
        // One row shows that clearing and starting over within the same screen yields a single
        // registration.
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(fieldOf(ledger[0], "Causale").toString(), QString("R01"));
        QCOMPARE(fieldOf(ledger[0], "ImportoEntrata").toDouble(), 100.0);
        QCOMPARE(fieldOf(ledger[0], "ImportoUscita").toDouble(), 25.0);
        // The D1 typed before F5 must not come back with the new reason.
        QVERIFY(fieldOf(ledger[0], "NumeroDocumento").isNull());
    }

    // The search hint has a place of its own: shown at the reason and at an account code it
    // covers no box, and nothing on the screen moves as it comes and goes.
    void searchHintHasItsOwnPlace()
    {
        QStringList overlaps;
        QList<QRect> shown, hidden;
        bool hintShown = false, hintHidden = false;
        // Takes the rectangle of each line edit in the coordinates of the screen. A box's own
        // position is relative to its parent, so mapTo is needed to make boxes in different
        // containers comparable.
        const auto places = [](QDialog &screen) {
            QList<QRect> rects;
            for (QLineEdit *box : screen.findChildren<QLineEdit *>())
                rects << QRect(box->mapTo(&screen, QPoint(0, 0)), box->size());
            // Both lists follow the order of the same object tree, so they can be compared entry
            // by entry.
            return rects;
        };
        m_fixture->link([&](QDialog &screen, ModalAnswerer &) {
            auto *hint = screen.findChild<QLabel *>(QStringLiteral("causaleSearchHint"));
            hintShown = hint->isVisible();
            // Overlaps from both moments are gathered in one list; the names left in it tell which
            // widget was covered.
            overlaps << desk::test::overlappingWidgets(&screen, hint);
            // This is the layout with the hint visible, to be held against the one taken after it
            // disappears.
            shown = places(screen);
            chooseReason(screen, "R02");
            enterTo(&screen, "contropartitaMastroBox");
            overlaps << desk::test::overlappingWidgets(&screen, hint);
            enterTo(&screen, "entryAmountBox"); // no search there
            hintHidden = !hint->isVisible();
            hidden = places(screen);
        });
        QVERIFY(hintShown);
        QVERIFY(hintHidden);
        QCOMPARE(overlaps, QStringList());
        QCOMPARE(hidden, shown);
    }

    // One full round of the screen with Return. It fixes the order of the boxes and, at each stop,
    // the help text shown in the legend.
    void enterMovesThroughEntryOrder()
    {
        QStringList order, legends;
        QString hintAtReason, hintAtCode, hintAtAmount, descriptionAfterWrap;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &) {
            hintAtReason = labelText(&screen, "causaleSearchHint");
            // The legend is read once before the first Return, so legends has one element more
            // than order: 20 against 19. The text for order[i] is legends[i + 1].
            legends << labelText(&screen, "legendLabel");
            // The code is typed without Return, because the first pass of the loop supplies it.
            type(&screen, "R02");
            // There are 19 stops, the last being causaleBox again, so the round also proves that
            // yearBox leads back to the reason.
            for (int i = 0; i < 19; ++i) {
                press(&screen, Qt::Key_Return);
                order << focusName(&screen);
                legends << labelText(&screen, "legendLabel");
                // The hint is sampled at one box that has a search and at one that has none.
                if (order.last() == "contropartitaMastroBox")
                    hintAtCode = labelText(&screen, "causaleSearchHint");
                if (order.last() == "entryAmountBox")
                    hintAtAmount = labelText(&screen, "causaleSearchHint");
            }
            // Back on the reason: leaving it checks the reason again.
            chooseReason(screen, "R01");
            // R01 replaces the R02 of the first round. Its description must appear, where a screen
            // that looked the reason up just once would still show VERSAMENTO BANCA.
            descriptionAfterWrap = box(&screen, "causaleDescriptionBox")->text();
        });
        QCOMPARE(
            order,
            QStringList({"causaleDescriptionBox", "extraDescriptionBox", "partitaSignBox",
                         "partitaMastroBox", "partitaContoBox", "partitaSottocontoBox",
                         "contropartitaSignBox", "contropartitaMastroBox", "contropartitaContoBox",
                         "contropartitaSottocontoBox", "entryAmountBox", "exitAmountBox",
                         "sundryAmountBox", "allowanceBox", "documentNumberBox", "documentDateBox",
                         "referenceBox", "yearBox", "causaleBox"}));
        const QString reasonHelp = "Con <F4> attiva ricerca Causali";
        const QString accountHelp = "Con <F4> attiva ricerca Piano dei Conti";
        const QString roundingHelp = "s = saldo, a = abbuono, vuoto: non significativo";
        // The help on rounding appears at allowanceBox and stays through yearBox, five stops in
        // all, while the letter, description and amount boxes show none.
        QCOMPARE(legends,
                 QStringList({reasonHelp,   "",           "",           "",           accountHelp,
                              accountHelp,  accountHelp,  "",           accountHelp,  accountHelp,
                              accountHelp,  "",           "",           "",           roundingHelp,
                              roundingHelp, roundingHelp, roundingHelp, roundingHelp, reasonHelp}));
        QCOMPARE(hintAtReason, QString("Digita F4 per attivare la ricerca"));
        QCOMPARE(hintAtCode, QString("Digita F4 per attivare la ricerca"));
        // labelText returns an empty string for a hidden label, so this means the hint is not on
        // view at the amount.
        QCOMPARE(hintAtAmount, QString());
        QCOMPARE(descriptionAfterWrap, QString("INCASSO DA AGENTE"));
    }

    void leavingUnknownReasonOpensSearch_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "ZZZ";
    }

    // Abandoning the search must leave the operator on the reason box with the code as typed. The
    // entry holds that code too, even though it names no reason, and the description stays blank.
    void leavingUnknownReasonOpensSearch()
    {
        QFETCH(QString, code);
        QStringList titles;
        QString focusAfter, shownCode, description;
        QVariant stored;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            type(&screen, code);
            press(&screen, Qt::Key_Return); // the search is answered with ESC
            titles = answerer.titles();
            focusAfter = focusName(&screen);
            shownCode = box(&screen, "causaleBox")->text();
            stored = entryValue("Causale");
            description = box(&screen, "causaleDescriptionBox")->text();
        });
        // The first title is the accounting screen; the second shows that Return opened the search
        // without F4.
        QCOMPARE(titles,
                 QStringList({"Aggancio Contabile", "Ricerca Causali Coge                       "
                                                    "(INVIO Conferma - ESC Abbandona)"}));
        QCOMPARE(focusAfter, QString("causaleBox"));
        QCOMPARE(shownCode, code);
        // The comparison is made on text, so the row with an empty code accepts a null value as
        // well as an empty one.
        QCOMPARE(stored.toString(), code);
        QCOMPARE(description, QString());
    }

    // The data module's reason rule, with no screen: a reason it holds fills the entry and tells
    // the accounts once; a code it does not hold leaves the entry as it was and tells nothing.
    void reasonTakenWithoutScreen_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("conto");
        QTest::addColumn<QString>("contropartita");
        QTest::newRow("agents' group") << "R01" << true << "20010123"
                                       << "20020001";
        QTest::newRow("other partita") << "R02" << true << "10000001"
                                       << "05010001";
        QTest::newRow("unknown") << "ZZZ" << false << ""
                                 << "";
    }

    void reasonTakenWithoutScreen()
    {
        QFETCH(QString, code);
        QFETCH(bool, taken);
        QFETCH(QString, conto);
        QFETCH(QString, contropartita);
        // The module is built directly and no link is running. The fixture still matters, because
        // it supplies the tables the reasons are read from.
        desk::ledger::LedgerEntryData entry;
        entry.startEntry(LedgerFixture::Desk, LedgerFixture::Numero,
                         LedgerFixture::registrationDate(), 100, 0, "0123");
        // The spy is attached after startEntry, so it counts the signals sent by takeReason and
        // none from starting the entry.
        QSignalSpy told(&entry, &desk::ledger::LedgerEntryData::accountsChanged);
        QCOMPARE(entry.takeReason(code), taken);
        QCOMPARE(entry.entry().value("Conto").toString(), conto);
        QCOMPARE(entry.entry().value("Contropartita").toString(), contropartita);
        QCOMPARE(told.size(), taken ? 1 : 0);
        // An unknown code sends no signal, and calling first() on an empty list is not allowed.
        if (taken)
            QCOMPARE(told.first(), QVariantList({conto, contropartita}));
        // The amount must survive in every row, whether the reason was taken or not.
        QCOMPARE(entry.entry().value("ImportoEntrata").toDouble(), 100.0);
    }

    // F2 without a reason brings up a plain message in place of the usual question, and nothing is
    // written.
    void confirmingWithoutReasonIsRefused()
    {
        QList<ModalAnswerer::Seen> seen;
        bool open = false;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            chooseReason(screen, "R02");
            enterTo(&screen, "contropartitaMastroBox");
            press(&screen, Qt::Key_F5); // the reason goes, the focus with it
            // No answer is queued here, so the answerer closes the message with ESC.
            press(&screen, Qt::Key_F2);
            seen = answerer.seen();
            open = screen.isVisible();
        });
        // Two windows, the screen and the message: the question about confirming is not reached.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().text, QString("Manca la causale!"));
        QCOMPARE(seen.last().icon, QMessageBox::NoIcon);
        QVERIFY(open);
        QCOMPARE(LedgerFixture::rows("Coge").size(), 0);
    }

    // The first link leaves its row in CogeTmp. The second must find that table empty and the
    // search table rebuilt, while Coge keeps what was registered before.
    void eachEntryStartsAfresh()
    {
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            chooseReason(screen, "R02");
            confirm(screen, answerer);
        });
        // The counts start at -1, so a callback that never ran cannot be mistaken for an empty
        // table.
        int storedEntries = -1, searchRows = -1;
        m_fixture->link(
            [&](QDialog &screen, ModalAnswerer &answerer) {
                // The tables are read before a reason is chosen, which shows that opening the
                // entry prepares them.
                storedEntries = LedgerFixture::rows("CogeTmp").size();
                searchRows = LedgerFixture::rows("RicercaCausaliCoge").size();
                chooseReason(screen, "R03");
                confirm(screen, answerer);
            },
            0, 40);
        QCOMPARE(storedEntries, 0);
        // Three reasons with two rows each. Rows left over from the first link would bring the
        // count to 12.
        QCOMPARE(searchRows, 6);
        const auto ledger = LedgerFixture::rows("Coge");
        // Registrations accumulate in the order they were confirmed; CogeTmp below holds just the
        // latest.
        QCOMPARE(ledger.size(), 2);
        QCOMPARE(fieldOf(ledger[0], "Causale").toString(), QString("R02"));
        QCOMPARE(fieldOf(ledger[1], "Causale").toString(), QString("R03"));
        QCOMPARE(fieldOf(ledger[1], "ImportoUscita").toDouble(), 40.0);
        QCOMPARE(LedgerFixture::rows("CogeTmp").size(), 1);
    }

    void failureToStartEndsOnlyTheLink()
    {
        // The table of reasons is removed before the link, so preparing the entry fails and the
        // screen does not appear.
        m_fixture->aliases.exec(desk::store::FondoDat, "DROP TABLE CausaliCoge");
        ModalAnswerer answerer(Qt::Key_Return);
        // The link is called directly, with an answerer of its own, because no screen opens for a
        // callback to act on. The call has to return normally: the failure ends in an error box
        // and does not reach the calling program.
        desk::ledger::linkLedgerEntry(LedgerFixture::Desk, LedgerFixture::Numero,
                                      LedgerFixture::registrationDate(), 100, 0, "0123");
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
        QVERIFY2(answerer.seen()[0].text.contains("CausaliCoge"),
                 qPrintable(answerer.seen()[0].text));
        // The data module must be released on this path too, not just after a normal close.
        QVERIFY(!openEntryData());
    }

    void failedCopyKeepsScreenOpen()
    {
        // The screen still opens and takes a reason without this table. Coge is first needed when
        // the entry is confirmed, so the failure falls exactly on the copy.
        m_fixture->aliases.exec(desk::store::FondoDat, "DROP TABLE Coge");
        bool openAfterFailure = false;
        QList<ModalAnswerer::Seen> seen;
        m_fixture->link([&](QDialog &screen, ModalAnswerer &answerer) {
            chooseReason(screen, "R02");
            confirm(screen, answerer); // the standard error box follows, closed with ESC
            openAfterFailure = screen.isVisible();
            seen = answerer.seen();
        });
        QVERIFY(openAfterFailure);
        // In order: the screen, the question answered Yes, and the error box.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[2].icon, QMessageBox::Critical);
        QVERIFY2(seen[2].text.contains("Coge"), qPrintable(seen[2].text));
        // The screen stayed open after the failure, but once the link is over the module has gone
        // as usual.
        QVERIFY(!openEntryData());
    }
};

// The programs' application object: Italian locale, and the standard error box for a failure
// inside a key handler.
int main(int argc, char **argv)
{
    // The application object must exist before any widget is created, so it comes ahead of the
    // tests.
    desk::frame::DeskApplication app(argc, argv);
    LedgerEntryTest test;
    // qExec reads the command line, so a single test or data row can be named there. It returns
    // the number of failures, which becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ledgerentry.moc"
