/*
 * Seeds the accounting tables a test needs, then drives the accounting screen with simulated keys.
 * The constructor fills the aliases, and link() queues a script before it starts the linking call,
 * so the script runs while the screen is open. The script works through the free key and focus
 * helpers, which act on whichever control has the focus. Afterwards rows() reads a table back for
 * comparison.
 */
#include "LedgerFixture.h"

#include "ledger/LedgerEntryDialog.h"
#include "runtime/store/Schema.h"

#include <QApplication>
#include <QtTest>

namespace desk::test {

LedgerFixture::LedgerFixture()
{
    aliases.addAgency(1, 6, QStringLiteral("SI"));
    const auto reason = [this](const QString &code, const QString &classe, const QString &text,
                               const QString &letter1, const QString &account1,
                               const QString &letter2, const QString &account2) {
        aliases.insert(QStringLiteral("CausaliCoge"), {{"Codice", code},
                                                       {"Classe", classe},
                                                       {"Descrizione", text},
                                                       {"DaAv1", letter1},
                                                       {"Conto1", account1},
                                                       {"DaAv2", letter2},
                                                       {"Conto2", account2}});
    };
    reason("R01", "01", "INCASSO DA AGENTE", "d", "20010000", "a", "20020001");
    reason("R02", "02", "VERSAMENTO BANCA", "a", "10000001", "d", "05010001");
    reason("R03", "01", "GIROCONTO", "d", "99990001", "a", "21000001");
    const auto account = [this](const QString &mastro, const QString &conto, const QString &text) {
        aliases.insert(
            QStringLiteral("PianoConti"),
            {{"Mastro", mastro}, {"Conto", conto}, {"Descrizione", text}, {"Tipo", "S"}});
    };
    account("05", "010001", "CASSA CONTANTI");
    account("10", "000001", "BANCA POPOLARE");
    account("20", "000001", "AGENTI DIVERSI");
    // Group 20 plus 010123 makes 20010123, the agents' prefix 2001 followed by 0123, the default
    // agent of link().
    account("20", "010123", "AGENTE ROSSI");
    account("20", "020001", "PREMI INCASSATI");
    account("21", "000001", "PROVVIGIONI");
    account("21", "010001", "RITENUTE");
}

ledger::LedgerEntryData *openEntryData()
{
    // Hidden top-level windows are listed too, so the first dialog of this type is taken whether
    // or not it is visible.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *screen = qobject_cast<ledger::LedgerEntryDialog *>(window))
            return &screen->ledgerData();
    }
    return nullptr;
}

void LedgerFixture::link(const Script &script, double entrata, double uscita, const QString &agent)
{
    ModalAnswerer answerer(Qt::Key_Escape);
    answerer.then([&](QWidget *window) {
        auto *screen = qobject_cast<QDialog *>(window);
        // The script is skipped when the window is no dialog or does not become active in time;
        // the ESC below still applies.
        if (QTest::qWaitForWindowActive(window) && screen)
            script(*screen, answerer);
        // A script may have closed the screen itself, so ESC goes only to one still showing.
        if (window->isVisible())
            press(window, Qt::Key_Escape);
    });
    ledger::linkLedgerEntry(Desk, Numero, registrationDate(), entrata, uscita, agent);
}

QVector<store::Table::Row> LedgerFixture::rows(const QString &table)
{
    store::Table t(store::Schema::aliasOf(table), table);
    t.open();
    QVector<store::Table::Row> result;
    for (t.first(); !t.eof(); t.next()) {
        store::Table::Row row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << t.valueAt(i);
        result << row;
    }
    return result;
}

void press(QWidget *window, Qt::Key key)
{
    // Without a focused child the window itself takes the key, so ESC still reaches it.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
    // Windows the key opened once the focus settled (a search after leaving a box).
    QCoreApplication::processEvents();
    // The key may have closed the window, which must then not be reactivated; the object itself
    // has to survive the key, as it is read here.
    if (window->isVisible() && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void type(QWidget *window, const QString &text)
{
    // Unlike press(), this has no fallback to the window, so a control must already have the
    // focus.
    QTest::keyClicks(window->focusWidget(), text);
}

void enterTo(QWidget *window, const QString &name)
{
    // No Enter is sent if the focus is already there. After 20 presses the loop gives up silently,
    // so a wrong name ends with the focus elsewhere.
    for (int i = 0; i < 20 && focusName(window) != name; ++i)
        press(window, Qt::Key_Return);
}

QString focusName(QWidget *window)
{
    return window->focusWidget() ? window->focusWidget()->objectName() : QString();
}

QLineEdit *box(QWidget *window, const QString &name)
{
    // Searches nested children too, and gives null when the name belongs to another kind of
    // control.
    return window->findChild<QLineEdit *>(name);
}

} // namespace desk::test
