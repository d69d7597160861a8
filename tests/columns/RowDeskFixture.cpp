/*
 * Sets up temporary books with a small catalogue, opens the row desk's screen on them and drives
 * it with keys as an operator would. Keys go to whatever holds the focus, so a test normally
 * starts with typeHeader(), which ends in the grid, and goes on with typeAmounts(). What the
 * screen saved is then read back with plain SQL through count(), value() and counter(), not
 * through the screen.
 */
#include "RowDeskFixture.h"

#include "runtime/store/Database.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

using namespace desk::store;

namespace desk::test {

RowDeskFixture::RowDeskFixture(const QString &flagCoge, TempAliases::Engine engine)
    : m_aliases(engine)
{
    m_aliases.addAgency(1, 41, flagCoge);
    const QList<std::tuple<const char *, const char *, int>> columns{
        {"AGEN", "AGENZIA GENERALE", 1}, {"RITA", "RITENUTE", 2}, {"IORD", "INCASSI ORDINARI", 3},
        {"ASSI", "ASSICURAZIONI", 4},    {"VARI", "VARIE", 5}};
    for (const auto &[code, name, position] : columns)
        m_aliases.insert("DsColonne", {{"Colonna", code}, {"Descrizione", name}, {"Visualizzazione", position}});
    m_aliases.insert("CausaliMastrino", {{"Causale", "MO01"}, {"Descrizione", "RIPORTO SALDI"}});
    m_aliases.insert("CausaliMastrino", {{"Causale", "VS01"}, {"Descrizione", "VERSAMENTO AGENTE"}});
    m_aliases.insert("CausaliMastrino", {{"Causale", "PR05"}, {"Descrizione", "PRELIEVO"}});
    // The beginnings of the names matter to a search by name: "ROSS" fits codes 12 and 31, "ROSSI"
    // only 12. The rates cover zero, a whole number and a fraction.
    m_aliases.insert("Produttori", {{"Codice", 12}, {"Nominativo", "ROSSI MARIO"}, {"Ritenuta", 20.0}});
    m_aliases.insert("Produttori", {{"Codice", 15}, {"Nominativo", "BIANCHI LUCA"}, {"Ritenuta", 0.0}});
    m_aliases.insert("Produttori", {{"Codice", 31}, {"Nominativo", "ROSSETTI ANNA"}, {"Ritenuta", 7.5}});
    // Two rows for one ABI: the one with CAB 00000 carries the bank's name, the other the
    // branch's. The account below refers to the second.
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "00000"}, {"Banca", "BANCA INTESA"}});
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "01600"}, {"Filiale", "MILANO CENTRO"}});
    m_aliases.insert("ContiCorrentiBancari", {{"NumeroCC", "1000"}, {"ABI", "0306"}, {"CAB", "01600"},
                                              {"Descrizione", "CONTO AGENZIA"}, {"Ragioneria", 1}});
    // Made only once the tables are filled, and before the screen, which is given a reference to
    // it.
    m_dm = std::make_unique<columns::TDmColonne>();
    m_screen = std::make_unique<columns::TFrmRowDesk>(*m_dm);
    m_screen->show();
    QApplication::setActiveWindow(m_screen.get());
    // Only a warning: the test goes on, and focused() still finds a widget through the screen
    // itself.
    if (!QTest::qWaitForWindowActive(m_screen.get()))
        qWarning("the main screen did not become active");
    box("DbCM")->setFocus(Qt::OtherFocusReason);
}

// The screen goes before the data module it refers to; m_aliases, a member, outlives both because
// members are destroyed after this body.
RowDeskFixture::~RowDeskFixture()
{
    m_screen.reset();
    m_dm.reset();
}

// Gives null when no child has that name; the constructor and typeHeader() use the result without
// a check.
QWidget *RowDeskFixture::box(const char *name) const
{
    return m_screen->findChild<QWidget *>(QString::fromLatin1(name));
}

QWidget *RowDeskFixture::focused() const
{
    // A closed modal window may leave the main screen inactive offscreen: give it back the focus.
    if (!QApplication::activeModalWidget() && QApplication::activeWindow() != m_screen.get())
        QApplication::setActiveWindow(m_screen.get());
    // An open modal window keeps the focus and so receives the keys. Without any focus the
    // screen's own focus child is used, then the screen, so the result is never null.
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return m_screen->focusWidget() ? m_screen->focusWidget() : m_screen.get();
}

void RowDeskFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focused(), k, modifiers);
}

void RowDeskFixture::typeAndTab(const QString &text)
{
    // Held for both steps, so Tab goes to the box typed in even if the typing moved the focus. An
    // empty text only tabs on and leaves the box as it is.
    QWidget *target = focused();
    if (!text.isEmpty())
        QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
}

void RowDeskFixture::typeHeader(const QString &reason, const QString &description, const QString &agent)
{
    box("DbCM")->setFocus(Qt::OtherFocusReason);
    typeAndTab(reason);
    typeAndTab(description);
    typeAndTab(agent); // on into the grid: the first column's entry box
}

void RowDeskFixture::typeAmounts(const QList<std::pair<QString, QString>> &rows)
{
    // Starts from the box with the focus, as typeHeader() leaves it. For example {"100", ""} and
    // {"", "20"} give the first row an entry of 100 and the second an exit of 20.
    for (const auto &[entry, exit] : rows) {
        typeAndTab(entry);
        typeAndTab(exit); // Tab from the row's last box goes to the next row
    }
}

int RowDeskFixture::count(const QString &table, int number) const
{
    // A negative number counts the whole table; otherwise only the registration's number is
    // matched, not its desk or day.
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(number < 0 ? QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)
                      : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumeroRegistrazione = %2").arg(table).arg(number));
    q.next();
    return q.value(0).toInt();
}

QVariant RowDeskFixture::value(const QString &table, const QString &field, int number, const QString &where) const
{
    // Takes the first match by RecId, or an invalid QVariant if there is none. The extra condition
    // is given without its leading AND, which is added here.
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE NumeroRegistrazione = %3 %4 ORDER BY RecId")
               .arg(field, table)
               .arg(number)
               .arg(where.isEmpty() ? QString() : QStringLiteral("AND ") + where));
    return q.next() ? q.value(0) : QVariant();
}

int RowDeskFixture::counter() const
{
    // Read from the table at each call, so a test can compare the value before and after a
    // registration.
    QSqlQuery q(Database::of(FondoDat).connection());
    q.exec(QStringLiteral("SELECT NumRegCassa1 FROM IntestazioneAgenzia"));
    q.next();
    return q.value(0).toInt();
}

} // namespace desk::test
