#include "StubDeskFixture.h"

#include "runtime/store/Database.h"
#include "tests/support/SharedTables.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace desk::store;

namespace desk::test {

StubDeskFixture::StubDeskFixture(const QString &flagCoge, bool postalAccount,
                                 TempAliases::Engine engine)
    : m_aliases(engine)
{
    m_aliases.addAgency(1, 41, flagCoge);
    const QList<std::tuple<const char *, const char *, int>> columns{
        {"AGEN", "AGENZIA GENERALE", 1},
        {"IORD", "INCASSI ORDINARI", 2},
        {"ASSI", "ASSICURAZIONI", 3}};
    for (const auto &[code, name, position] : columns)
        m_aliases.insert("DsColonne",
                         {{"Colonna", code}, {"Descrizione", name}, {"Visualizzazione", position}});
    m_aliases.insert("CausaliMastrino",
                     {{"Causale", "MO30"}, {"Descrizione", "INCASSO QUIETANZE"}});
    m_aliases.insert("CausaliMastrino",
                     {{"Causale", "MO32"}, {"Descrizione", "INCASSO CON C/C POSTALE"}});
    m_aliases.insert("ContiCorrentiBancari", {{"NumeroCC", "1000"},
                                              {"ABI", "0306"},
                                              {"CAB", "01600"},
                                              {"Descrizione", "CONTO AGENZIA"},
                                              {"Ragioneria", 1}});
    if (postalAccount)
        m_aliases.insert("ContiCorrentiBancari", {{"NumeroCC", "000012345678"},
                                                  {"ABI", "0001"},
                                                  {"CAB", "00001"},
                                                  {"Descrizione", "C/C POSTALE"},
                                                  {"Ragioneria", 1}});
    m_dm = std::make_unique<postal::TDmCCPostali>();
    m_screen = std::make_unique<postal::TFrmStubDesk>(*m_dm);
    m_screen->show();
    QApplication::setActiveWindow(m_screen.get());
    if (!QTest::qWaitForWindowActive(m_screen.get()))
        qWarning("the main screen did not become active");
    box("DbCM")->setFocus(Qt::OtherFocusReason);
}

StubDeskFixture::~StubDeskFixture()
{
    m_screen.reset();
    m_dm.reset();
}

QWidget *StubDeskFixture::box(const char *name) const
{
    return m_screen->findChild<QWidget *>(QString::fromLatin1(name));
}

QString StubDeskFixture::text(const char *name) const
{
    QWidget *w = box(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return static_cast<QLineEdit *>(w)->text();
}

QWidget *StubDeskFixture::focused() const
{
    // A closed modal window may leave the main screen inactive offscreen: give it back the focus.
    if (!QApplication::activeModalWidget() && m_screen->isVisible() &&
        QApplication::activeWindow() != m_screen.get())
        QApplication::setActiveWindow(m_screen.get());
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return m_screen->focusWidget() ? m_screen->focusWidget() : m_screen.get();
}

void StubDeskFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focused(), k, modifiers);
    settle();
}

void StubDeskFixture::typeAndTab(const QString &text)
{
    QWidget *target = focused();
    if (!text.isEmpty())
        QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
    settle();
}

void StubDeskFixture::settle()
{
    // Offscreen, the main screen is active again only when asked, and the posting that follows
    // an entry runs from the event loop: a few rounds of both.
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(20);
        focused();
    }
}

ModalAnswerer::Answer StubDeskFixture::billsAnswer(const QList<Bill> &bills,
                                                   const QList<Qt::Key> &closing)
{
    return [this, bills, closing](QWidget *window) {
        ++m_windows;
        m_lastFound = CountRows(QStringLiteral("TitoliTmp"));
        const auto type = [window](const QString &text) {
            if (!text.isEmpty())
                QTest::keyClicks(window->focusWidget(), text);
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        };
        // The window opens on the first bill stored: the new ones go after the last.
        for (int row = 0; row < m_lastFound && !bills.isEmpty(); ++row) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        for (const Bill &bill : bills) {
            type(bill.ramo);
            type(bill.quietanza);
            type(QStringLiteral("10")); // the due date, completed
            type(QString::number(bill.premio));
            type(QString()); // no late fee
            type(bill.esito);
            // The column proposed for branch "00" is IORD.
            if (bill.colonna != QLatin1String("IORD"))
                QTest::keyClick(window->focusWidget(), Qt::Key_A, Qt::ControlModifier);
            type(bill.colonna != QLatin1String("IORD") ? bill.colonna : QString());
        }
        for (Qt::Key key : closing) {
            QTest::keyClick(window->focusWidget(), key);
            QCoreApplication::processEvents();
        }
    };
}

void StubDeskFixture::typePolicy(const QString &payer, const QString &policy)
{
    box("DbCM")->setFocus(Qt::OtherFocusReason);
    typeAndTab(QString()); // MO32
    typeAndTab(QString()); // the registration date
    QWidget *payerBox = focused();
    QTest::keyClicks(payerBox, payer);
    QTest::keyClick(payerBox, Qt::Key_Tab);
    QTest::keyClicks(focused(), policy);
}

} // namespace desk::test
