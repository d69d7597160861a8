#pragma once

#include "receipts/UDmQuietanze.h"
#include "receipts/UFrmSlipDesk.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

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

// A slipdesk on fresh aliases: the agency (cash desk 1, counter 41, Euro rate 1936.27), the
// columns AGEN, IORD and ASSI, the reasons MO30 and MO01, a bank with one account (Ragioneria 2),
// and the real data module and main screen, shown offscreen.
class SlipDeskFixture
{
public:
    explicit SlipDeskFixture(const QString &flagCoge = QStringLiteral("NO"));
    ~SlipDeskFixture();

    receipts::TDmQuietanze &dm() { return *m_dm; }
    receipts::TFrmSlipDesk &screen() { return *m_screen; }
    TempAliases &aliases() { return m_aliases; }

    QWidget *box(const char *name) const;
    QString text(const char *name) const; // a box's or a label's text
    QWidget *focused() const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    void typeAndTab(const QString &text);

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

    int count(const QString &table, int number = -1) const;
    QVariant value(const QString &table, const QString &field, int number,
                   const QString &where = QString()) const;
    QList<QVariantList> rows(const QString &sql) const;
    int counter() const;

private:
    TempAliases m_aliases;
    std::unique_ptr<receipts::TDmQuietanze> m_dm;
    std::unique_ptr<receipts::TFrmSlipDesk> m_screen;
};

} // namespace desk::test
