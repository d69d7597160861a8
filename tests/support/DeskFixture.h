#pragma once

#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QString>
#include <QVariant>

#include <tuple>

class QWidget;

namespace desk::test {

// What the fixtures of the three programs share: fresh aliases with the agency (cash desk 1,
// counter 41, Euro rate 1936.27), the keys typed into the main screen shown offscreen, and the
// books read back. Each program's fixture adds its reference rows and its screen.
class DeskFixture
{
public:
    DeskFixture(const DeskFixture &) = delete;
    DeskFixture &operator=(const DeskFixture &) = delete;

    TempAliases &aliases() { return m_aliases; }

    // The box named by its object name on the main screen.
    QWidget *box(const char *name) const;
    QString text(const char *name) const; // of a label or a box
    // The focused box of the main screen once no modal window is open.
    QWidget *focused() const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    // Types text into the focused box and leaves it with Tab.
    void typeAndTab(const QString &text);

    // Number of rows of a table, optionally for one registration number.
    int count(const QString &table, int number = -1) const;
    QVariant value(const QString &table, const QString &field, int number,
                   const QString &where = QString()) const;
    int counter() const;

    // The ledger reason V01 (debit 20010000, credit 10010001) under a description of the test's,
    // and the account 10 010001 "CASSA".
    void addLedgerReason(const QString &description);
    // Each of that many ledger screens answered with the reason V01 and F2, its posting confirmed.
    static void answerLedgerScreens(ModalAnswerer &answers, int screens);

protected:
    DeskFixture(const QString &flagCoge, TempAliases::Engine engine);
    virtual ~DeskFixture();

    // The column catalogue: code, name, position.
    void addColumns(const QList<std::tuple<const char *, const char *, int>> &columns);
    void addReason(const char *code, const char *description);
    // The bank 0306 with its branch 01600.
    void addBank();
    void addAccount(const char *number, const char *abi, const char *cab, const char *description,
                    int ragioneria);
    // Types text into the focused box of a modal window and leaves it with Tab.
    static void typeAndTabIn(QWidget *window, const QString &text);
    // The main screen shown and active, the focus in the reason box.
    void showScreen(QWidget *screen);
    // What runs after each key before the next one; the screens differ in what they queue.
    virtual void afterKey() {}

private:
    TempAliases m_aliases;
    QWidget *m_screen = nullptr;
};

} // namespace desk::test
