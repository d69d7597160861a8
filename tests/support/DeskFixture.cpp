#include "DeskFixture.h"

#include "tests/support/SharedTables.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace desk::test {

DeskFixture::DeskFixture(const QString &flagCoge, TempAliases::Engine engine) : m_aliases(engine)
{
    m_aliases.addAgency(1, 41, flagCoge);
}

DeskFixture::~DeskFixture() = default;

void DeskFixture::addColumns(const QList<std::tuple<const char *, const char *, int>> &columns)
{
    for (const auto &[code, name, position] : columns)
        m_aliases.insert("DsColonne",
                         {{"Colonna", code}, {"Descrizione", name}, {"Visualizzazione", position}});
}

void DeskFixture::addReason(const char *code, const char *description)
{
    m_aliases.insert("CausaliMastrino", {{"Causale", code}, {"Descrizione", description}});
}

void DeskFixture::addBank()
{
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "00000"}, {"Banca", "BANCA INTESA"}});
    m_aliases.insert("Abi", {{"ABI", "0306"}, {"CAB", "01600"}, {"Filiale", "MILANO CENTRO"}});
}

void DeskFixture::addAccount(const char *number, const char *abi, const char *cab,
                             const char *description, int ragioneria)
{
    m_aliases.insert("ContiCorrentiBancari", {{"NumeroCC", number},
                                              {"ABI", abi},
                                              {"CAB", cab},
                                              {"Descrizione", description},
                                              {"Ragioneria", ragioneria}});
}

void DeskFixture::showScreen(QWidget *screen)
{
    m_screen = screen;
    m_screen->show();
    QApplication::setActiveWindow(m_screen);
    if (!QTest::qWaitForWindowActive(m_screen))
        qWarning("the main screen did not become active");
    box("causaleBox")->setFocus(Qt::OtherFocusReason);
}

void DeskFixture::typeAndTabIn(QWidget *window, const QString &text)
{
    if (!text.isEmpty())
        QTest::keyClicks(window->focusWidget(), text);
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

QWidget *DeskFixture::box(const char *name) const
{
    return m_screen->findChild<QWidget *>(QString::fromLatin1(name));
}

QString DeskFixture::text(const char *name) const
{
    QWidget *w = box(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return static_cast<QLineEdit *>(w)->text();
}

QWidget *DeskFixture::focused() const
{
    // A closed modal window may leave the main screen inactive offscreen: give it back the focus.
    if (!QApplication::activeModalWidget() && m_screen->isVisible() &&
        QApplication::activeWindow() != m_screen)
        QApplication::setActiveWindow(m_screen);
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return m_screen->focusWidget() ? m_screen->focusWidget() : m_screen;
}

void DeskFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focused(), k, modifiers);
    afterKey();
}

void DeskFixture::type(const QString &text)
{
    QTest::keyClicks(focused(), text);
}

void DeskFixture::typeAndTab(const QString &text)
{
    QWidget *target = focused();
    if (!text.isEmpty())
        QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
    afterKey();
}

int DeskFixture::count(const QString &table, int number) const
{
    return countRows(table, number);
}

QVariant DeskFixture::value(const QString &table, const QString &field, int number,
                            const QString &where) const
{
    return firstValue(table, field, number, where);
}

int DeskFixture::counter() const
{
    return deskOneCounter();
}

void DeskFixture::addLedgerReason(const QString &description)
{
    m_aliases.insert("CausaliCoge", {{"Codice", "V01"},
                                     {"Classe", "1"},
                                     {"Descrizione", description},
                                     {"DaAv1", "d"},
                                     {"Conto1", "20010000"},
                                     {"DaAv2", "a"},
                                     {"Conto2", "10010001"}});
    m_aliases.insert("PianoConti",
                     {{"Mastro", "10"}, {"Conto", "010001"}, {"Descrizione", "CASSA"}});
}

void DeskFixture::answerLedgerScreens(ModalAnswerer &answers, int screens)
{
    for (int i = 0; i < screens; ++i) {
        answers.then([](QWidget *screen) {
            QTest::keyClicks(screen->focusWidget(), "V01");
            QTest::keyClick(screen->focusWidget(),
                            Qt::Key_Tab); // the reason check fills the accounts
            QTest::keyClick(screen->focusWidget(), Qt::Key_F2);
        });
        answers.thenKey(Qt::Key_Return); // "Confermi la registrazione?" Sì
    }
}

} // namespace desk::test
