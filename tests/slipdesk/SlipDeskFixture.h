#pragma once

#include "slipdesk/SlipDeskData.h"
#include "slipdesk/SlipDeskWindow.h"
#include "tests/support/DeskFixture.h"
#include "tests/support/ModalAnswerer.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace desk::test {

// One premium bill as the operator types it: branch, bill number, amount, outcome.
struct Bill
{
    QString branch;
    QString number;
    QString amount;
    QString outcome;
};

// A slipdesk on fresh aliases: the agency, the columns AGEN, IORD and ASSI, the reasons MO30 and
// MO01, a bank with one account (Ragioneria 2), and the real data module and main screen.
class SlipDeskFixture : public DeskFixture
{
public:
    explicit SlipDeskFixture(const QString &flagCoge = QStringLiteral("NO"));

    slipdesk::SlipDeskData &dm() { return *m_dm; }
    slipdesk::SlipDeskWindow &screen() { return *m_screen; }

    // The reason (empty: the default) and the collection date left as proposed; the focus ends
    // in the payer box of the first policy row.
    void typeHeader(const QString &reason = QString());
    // Payer and policy number typed, the row left with Tab: the bill window opens and is answered
    // with the bills typed and F2 (or ESC when abandon is set).
    void typePolicy(ModalAnswerer &answers, const QString &payer, const QString &policy,
                    const QList<Bill> &bills, bool abandon = false);
    // The answer that types bills into the bill window and ends it.
    static ModalAnswerer::Answer billsAnswer(const QList<Bill> &bills, bool abandon = false);
    // The answer that settles the whole squaring in cash, Euro typed.
    static ModalAnswerer::Answer cashAnswer(const QString &euro);

    QList<QVariantList> rows(const QString &sql) const;

protected:
    void afterKey() override;

private:
    // In this order, so that the screen goes before the data module it shows.
    std::unique_ptr<slipdesk::SlipDeskData> m_dm;
    std::unique_ptr<slipdesk::SlipDeskWindow> m_screen;
};

} // namespace desk::test
