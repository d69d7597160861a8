#pragma once

#include "postal/UDmCCPostali.h"
#include "postal/UFrmStubDesk.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QList>
#include <QString>
#include <QVariant>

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

// A stubdesk on fresh aliases: the agency (cash desk 1, counter 41, Euro rate 1936.27), the
// columns AGEN, IORD and ASSI, the reasons MO30 and MO32, a bank account and, unless told
// otherwise, the postal account 000012345678 (ABI 0001, CAB 00001); the real data module and
// main screen shown offscreen.
class StubDeskFixture
{
public:
    explicit StubDeskFixture(const QString &flagCoge = QStringLiteral("NO"),
                             bool postalAccount = true,
                             TempAliases::Engine engine = TempAliases::Engine::Sqlite);
    ~StubDeskFixture();

    postal::TDmCCPostali &dm() { return *m_dm; }
    postal::TFrmStubDesk &screen() { return *m_screen; }
    TempAliases &aliases() { return m_aliases; }

    // The answer to the premium-bill window: the bills typed into it (the column proposed is
    // replaced when another is wanted), then the closing keys (F2 by default, ESC to abandon).
    ModalAnswerer::Answer billsAnswer(const QList<Bill> &bills,
                                      const QList<Qt::Key> &closing = {Qt::Key_F2});
    int billWindowsOpened() const { return m_windows; }
    int billsFoundByLastWindow() const { return m_lastFound; }

    // The box named by its object name on the main screen.
    QWidget *box(const char *name) const;
    QString text(const char *name) const; // of a label or a box
    // The focused box of the main screen once no modal window is open.
    QWidget *focused() const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeAndTab(const QString &text);
    // Lets queued work (the posting after the focus has settled) run.
    void settle();

    // Reason and collection date accepted as proposed, then payer and policy number typed; the
    // focus is left in the policy-number box.
    void typePolicy(const QString &payer, const QString &policy);

private:
    TempAliases m_aliases;
    std::unique_ptr<postal::TDmCCPostali> m_dm;
    std::unique_ptr<postal::TFrmStubDesk> m_screen;
    int m_windows = 0;
    int m_lastFound = 0;
};

} // namespace desk::test
