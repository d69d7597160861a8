#include "SlipDeskFixture.h"

#include "runtime/store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace desk::store;

namespace desk::test {

SlipDeskFixture::SlipDeskFixture(const QString &flagCoge)
    : DeskFixture(flagCoge, TempAliases::Engine::Sqlite)
{
    addColumns({{"AGEN", "AGENZIA GENERALE", 1},
                {"IORD", "INCASSI ORDINARI", 2},
                {"ASSI", "ASSICURAZIONI", 3}});
    addReason("MO01", "RIPORTO SALDI");
    addReason("MO30", "INCASSO QUIETANZE");
    addReason("MO31", "INCASSO ARRETRATI");
    addBank();
    addAccount("1000", "0306", "01600", "CONTO AGENZIA", 2);
    m_dm = std::make_unique<slipdesk::SlipDeskData>();
    m_screen = std::make_unique<slipdesk::SlipDeskWindow>(*m_dm);
    showScreen(m_screen.get());
}

void SlipDeskFixture::afterKey()
{
    QCoreApplication::processEvents();
}

void SlipDeskFixture::typeHeader(const QString &reason)
{
    box("causaleBox")->setFocus(Qt::OtherFocusReason);
    typeAndTab(reason);
    typeAndTab(QString()); // the collection date as proposed; on to the policy list
}

ModalAnswerer::Answer SlipDeskFixture::billsAnswer(const QList<Bill> &bills, bool abandon)
{
    return [bills, abandon](QWidget *window) {
        for (const Bill &b : bills) {
            typeAndTabIn(window, b.branch);
            typeAndTabIn(window, b.number);
            typeAndTabIn(window, QStringLiteral("10"));
            typeAndTabIn(window, b.amount);
            typeAndTabIn(window, QString()); // no late fee
            typeAndTabIn(window, b.outcome); // the column is proposed
            typeAndTabIn(window, QString()); // on to the next bill
        }
        QTest::keyClick(window->focusWidget(), abandon ? Qt::Key_Escape : Qt::Key_F2);
    };
}

ModalAnswerer::Answer SlipDeskFixture::cashAnswer(const QString &euro)
{
    return [euro](QWidget *window) {
        QTest::keyClicks(window->focusWidget(), euro);
        QTest::keyClick(window->focusWidget(), Qt::Key_F2); // on to the bank grid
        QCoreApplication::processEvents();
        QTest::keyClick(window->focusWidget(), Qt::Key_F2); // done
    };
}

void SlipDeskFixture::typePolicy(ModalAnswerer &answers, const QString &payer,
                                 const QString &policy, const QList<Bill> &bills, bool abandon)
{
    typeAndTab(payer);
    answers.then(billsAnswer(bills, abandon));
    typeAndTab(policy);
}

QList<QVariantList> SlipDeskFixture::rows(const QString &sql) const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.exec(sql);
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        result << row;
    }
    return result;
}

} // namespace desk::test
