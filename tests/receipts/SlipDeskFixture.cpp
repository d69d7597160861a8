#include "SlipDeskFixture.h"

#include "runtime/store/Database.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace desk::store;

namespace desk::test {

namespace {

void typeInto(QWidget *window, const QString &text)
{
    if (!text.isEmpty())
        QTest::keyClicks(window->focusWidget(), text);
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

} // namespace

SlipDeskFixture::SlipDeskFixture(const QString &flagCoge)
{
    m_aliases.addAgency(1, 41, flagCoge);
    const QList<std::tuple<const char *, const char *, int>> columns{
        {"AGEN", "AGENZIA GENERALE", 1},
        {"IORD", "INCASSI ORDINARI", 2},
        {"ASSI", "ASSICURAZIONI", 3}};
    for (const auto &[code, name, position] : columns)
        m_aliases.insert("DsColonne",
                         {{"Colonna", code}, {"Descrizione", name}, {"Visualizzazione", position}});
    m_aliases.insert("CausaliMastrino", {{"Causale", "MO01"}, {"Descrizione", "RIPORTO SALDI"}});
    m_aliases.insert("CausaliMastrino",
                     {{"Causale", "MO30"}, {"Descrizione", "INCASSO QUIETANZE"}});
    m_aliases.insert("CausaliMastrino",
                     {{"Causale", "MO31"}, {"Descrizione", "INCASSO ARRETRATI"}});
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "00000"}, {"Banca", "BANCA INTESA"}});
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "01600"}, {"Filiale", "MILANO CENTRO"}});
    m_aliases.insert("ContiCorrentiBancari", {{"NumeroCC", "1000"},
                                              {"ABI", "0306"},
                                              {"CAB", "01600"},
                                              {"Descrizione", "CONTO AGENZIA"},
                                              {"Ragioneria", 2}});
    m_dm = std::make_unique<receipts::TDmQuietanze>();
    m_screen = std::make_unique<receipts::TFrmSlipDesk>(*m_dm);
    m_screen->show();
    QApplication::setActiveWindow(m_screen.get());
    if (!QTest::qWaitForWindowActive(m_screen.get()))
        qWarning("the main screen did not become active");
    box("DbCM")->setFocus(Qt::OtherFocusReason);
}

SlipDeskFixture::~SlipDeskFixture()
{
    m_screen.reset();
    m_dm.reset();
}

QWidget *SlipDeskFixture::box(const char *name) const
{
    return m_screen->findChild<QWidget *>(QString::fromLatin1(name));
}

QString SlipDeskFixture::text(const char *name) const
{
    QWidget *w = box(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return static_cast<QLineEdit *>(w)->text();
}

QWidget *SlipDeskFixture::focused() const
{
    // A closed modal window may leave the main screen inactive offscreen: give it back the focus.
    if (!QApplication::activeModalWidget() && QApplication::activeWindow() != m_screen.get())
        QApplication::setActiveWindow(m_screen.get());
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return m_screen->focusWidget() ? m_screen->focusWidget() : m_screen.get();
}

void SlipDeskFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focused(), k, modifiers);
    QCoreApplication::processEvents();
}

void SlipDeskFixture::type(const QString &text)
{
    QTest::keyClicks(focused(), text);
}

void SlipDeskFixture::typeAndTab(const QString &text)
{
    QWidget *target = focused();
    if (!text.isEmpty())
        QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

void SlipDeskFixture::typeHeader(const QString &reason)
{
    box("DbCM")->setFocus(Qt::OtherFocusReason);
    typeAndTab(reason);
    typeAndTab(QString()); // the collection date as proposed; on to the policy list
}

ModalAnswerer::Answer SlipDeskFixture::billsAnswer(const QList<Bill> &bills, bool abandon)
{
    return [bills, abandon](QWidget *window) {
        for (const Bill &b : bills) {
            typeInto(window, b.branch);
            typeInto(window, b.number);
            typeInto(window, QStringLiteral("10"));
            typeInto(window, b.amount);
            typeInto(window, QString()); // no late fee
            typeInto(window, b.outcome); // the column is proposed
            typeInto(window, QString()); // on to the next bill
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

int SlipDeskFixture::count(const QString &table, int number) const
{
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(number < 0 ? QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)
                      : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumeroRegistrazione = %2")
                            .arg(table)
                            .arg(number));
    q.next();
    return q.value(0).toInt();
}

QVariant SlipDeskFixture::value(const QString &table, const QString &field, int number,
                                const QString &where) const
{
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE NumeroRegistrazione = %3 %4 ORDER BY RecId")
               .arg(field, table)
               .arg(number)
               .arg(where.isEmpty() ? QString() : QStringLiteral("AND ") + where));
    return q.next() ? q.value(0) : QVariant();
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

int SlipDeskFixture::counter() const
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.exec(QStringLiteral("SELECT NumRegCassa1 FROM IntestazioneAgenzia"));
    q.next();
    return q.value(0).toInt();
}

} // namespace desk::test
