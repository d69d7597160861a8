#pragma once

#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "tests/support/DeskFixture.h"

#include <QString>

#include <memory>

namespace desk::test {

// A rowdesk on fresh aliases: the agency, a catalogue of five columns, a few reasons, agents,
// banks and accounts, and the real data module and main screen.
class RowDeskFixture : public DeskFixture
{
public:
    explicit RowDeskFixture(const QString &flagCoge = QStringLiteral("NO"),
                            TempAliases::Engine engine = TempAliases::Engine::Sqlite);

    rowdesk::RowDeskData &dm() { return *m_dm; }
    rowdesk::RowDeskWindow &screen() { return *m_screen; }

    // Reason, description and agent typed, then the focus in the first column's entry box.
    void typeHeader(const QString &reason, const QString &description, const QString &agent);
    // Amounts typed row by row from the first column: {entry, exit} per row, empty = left as is.
    void typeAmounts(const QList<std::pair<QString, QString>> &rows);

private:
    // In this order, so that the screen goes before the data module it shows.
    std::unique_ptr<rowdesk::RowDeskData> m_dm;
    std::unique_ptr<rowdesk::RowDeskWindow> m_screen;
};

} // namespace desk::test
