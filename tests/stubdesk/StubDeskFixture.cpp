#include "StubDeskFixture.h"

#include "tests/support/SharedTables.h"

#include <QtTest>

namespace desk::test {

StubDeskFixture::StubDeskFixture(const QString &flagCoge, bool postalAccount,
                                 TempAliases::Engine engine)
    : DeskFixture(flagCoge, engine)
{
    addColumns({{"AGEN", "AGENZIA GENERALE", 1},
                {"IORD", "INCASSI ORDINARI", 2},
                {"ASSI", "ASSICURAZIONI", 3}});
    addReason("MO30", "INCASSO QUIETANZE");
    addReason("MO32", "INCASSO CON C/C POSTALE");
    addAccount("1000", "0306", "01600", "CONTO AGENZIA", 1);
    if (postalAccount)
        addAccount("000012345678", "0001", "00001", "C/C POSTALE", 1);
    m_dm = std::make_unique<stubdesk::StubDeskData>();
    m_screen = std::make_unique<stubdesk::StubDeskWindow>(*m_dm);
    showScreen(m_screen.get());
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
        m_lastFound = countRows(QStringLiteral("TitoliTmp"));
        // The window opens on the first bill stored: the new ones go after the last.
        for (int row = 0; row < m_lastFound && !bills.isEmpty(); ++row) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        for (const Bill &bill : bills) {
            typeAndTabIn(window, bill.ramo);
            typeAndTabIn(window, bill.quietanza);
            typeAndTabIn(window, QStringLiteral("10")); // the due date, completed
            typeAndTabIn(window, QString::number(bill.premio));
            typeAndTabIn(window, QString()); // no late fee
            typeAndTabIn(window, bill.esito);
            // The column proposed for branch "00" is IORD.
            if (bill.colonna != QLatin1String("IORD"))
                QTest::keyClick(window->focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeAndTabIn(window, bill.colonna != QLatin1String("IORD") ? bill.colonna : QString());
        }
        for (Qt::Key key : closing) {
            QTest::keyClick(window->focusWidget(), key);
            QCoreApplication::processEvents();
        }
    };
}

void StubDeskFixture::typePolicy(const QString &payer, const QString &policy)
{
    box("causaleBox")->setFocus(Qt::OtherFocusReason);
    typeAndTab(QString()); // MO32
    typeAndTab(QString()); // the registration date
    QWidget *payerBox = focused();
    QTest::keyClicks(payerBox, payer);
    QTest::keyClick(payerBox, Qt::Key_Tab);
    QTest::keyClicks(focused(), policy);
}

} // namespace desk::test
