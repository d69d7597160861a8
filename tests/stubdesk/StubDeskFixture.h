#pragma once

#include "stubdesk/StubDeskData.h"
#include "stubdesk/StubDeskWindow.h"
#include "tests/support/DeskFixture.h"
#include "tests/support/ModalAnswerer.h"

#include <QList>
#include <QString>

#include <memory>

namespace desk::test {

// One premium bill as the operator types it.
struct Bill
{
    QString ramo;
    QString quietanza;
    double premio = 0.0;
    QString esito;
    QString colonna;
};

// A stubdesk on fresh aliases: the agency, the columns AGEN, IORD and ASSI, the reasons MO30 and
// MO32, a bank account and, unless told otherwise, the postal account 000012345678 (ABI 0001,
// CAB 00001); the real data module and main screen.
class StubDeskFixture : public DeskFixture
{
public:
    explicit StubDeskFixture(const QString &flagCoge = QStringLiteral("NO"),
                             bool postalAccount = true,
                             TempAliases::Engine engine = TempAliases::Engine::Sqlite);

    stubdesk::StubDeskData &dm() { return *m_dm; }
    stubdesk::StubDeskWindow &screen() { return *m_screen; }

    // The answer to the premium-bill window: the bills typed into it (the column proposed is
    // replaced when another is wanted), then the closing keys (F2 by default, ESC to abandon).
    ModalAnswerer::Answer billsAnswer(const QList<Bill> &bills,
                                      const QList<Qt::Key> &closing = {Qt::Key_F2});
    int billWindowsOpened() const { return m_windows; }
    int billsFoundByLastWindow() const { return m_lastFound; }

    // Lets queued work (the posting after the focus has settled) run.
    void settle();

    // Reason and collection date accepted as proposed, then payer and policy number typed; the
    // focus is left in the policy-number box.
    void typePolicy(const QString &payer, const QString &policy);

protected:
    void afterKey() override { settle(); }

private:
    // In this order, so that the screen goes before the data module it shows.
    std::unique_ptr<stubdesk::StubDeskData> m_dm;
    std::unique_ptr<stubdesk::StubDeskWindow> m_screen;
    int m_windows = 0;
    int m_lastFound = 0;
};

} // namespace desk::test
