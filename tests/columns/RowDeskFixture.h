#pragma once

#include "columns/UDmColonne.h"
#include "columns/UFrmRowDesk.h"
#include "tests/support/TempAliases.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace desk::test {

// A rowdesk on fresh aliases: the agency (cash desk 1, counter 41, Euro rate 1936.27), a catalogue
// of five columns, a few reasons, agents, banks and accounts, and the real data module and main
// screen, shown offscreen.
class RowDeskFixture
{
public:
    explicit RowDeskFixture(const QString &flagCoge = QStringLiteral("NO"),
                            TempAliases::Engine engine = TempAliases::Engine::Sqlite);
    ~RowDeskFixture();

    columns::TDmColonne &dm() { return *m_dm; }
    columns::TFrmRowDesk &screen() { return *m_screen; }
    TempAliases &aliases() { return m_aliases; }

    // The box named by its object name on the main screen.
    QWidget *box(const char *name) const;
    // Types text into the focused box and leaves it with Tab.
    void typeAndTab(const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The focused box of the main screen once no modal window is open.
    QWidget *focused() const;

    // Reason, description and agent typed, then the focus in the first column's entry box.
    void typeHeader(const QString &reason, const QString &description, const QString &agent);
    // Amounts typed row by row from the first column: {entry, exit} per row, empty = left as is.
    void typeAmounts(const QList<std::pair<QString, QString>> &rows);

    // Number of rows of a shared table, optionally for one registration number.
    int count(const QString &table, int number = -1) const;
    QVariant value(const QString &table, const QString &field, int number, const QString &where = QString()) const;
    int counter() const;

private:
    TempAliases m_aliases;
    std::unique_ptr<columns::TDmColonne> m_dm;
    std::unique_ptr<columns::TFrmRowDesk> m_screen;
};

} // namespace desk::test
