#pragma once

#include "runtime/store/Table.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>

#include <functional>

namespace desk::ledger {
class LedgerEntryData;
}

namespace desk::test {

// Fresh aliases with the agency (accounting link on, agents' accounts under "2001"), three
// accounting reasons and a small chart of accounts:
//   R01 INCASSO DA AGENTE   d 20010000 (the agents' group, not in the chart)  a 20020001
//   R02 VERSAMENTO BANCA    a 10000001                                        d 05010001
//   R03 GIROCONTO           d 99990001 (not in the chart)                     a 21000001
class LedgerFixture
{
public:
    LedgerFixture();

    // Registration 7 of cash desk 1, dated 14/12/2024.
    static constexpr int Desk = 1;
    static constexpr int Numero = 7;
    static QDate registrationDate() { return {2024, 12, 14}; }

    // The script plays the operator's keys into the accounting screen; it may queue answers for
    // the windows its keys open. A screen still open when it ends is abandoned with ESC.
    using Script = std::function<void(QDialog &screen, ModalAnswerer &answerer)>;
    void link(const Script &script, double entrata = 100, double uscita = 0,
              const QString &agent = QStringLiteral("0123"));

    // Every row of a table, fields in layout order.
    static QVector<store::Table::Row> rows(const QString &table);

    TempAliases aliases;
};

// The data module of the accounting screen open now; null when none is.
ledger::LedgerEntryData *openEntryData();

// The operator's keys on a window, played into its focused control. A window that another one
// opened by those keys has covered gets the activation back, as the window manager would do.
void press(QWidget *window, Qt::Key key);
void type(QWidget *window, const QString &text);
// Enter until the focus is on the named control.
void enterTo(QWidget *window, const QString &name);
QString focusName(QWidget *window);
QLineEdit *box(QWidget *window, const QString &name);

} // namespace desk::test
