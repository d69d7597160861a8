// The premium-bill window driven with the keyboard over a bill work table of its own, with the
// few row rules a host gives it; the rows it leaves are read back from the table.

#include "premiums/PremiumBillDialog.h"
#include "premiums/PremiumBillHost.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/platform/HelpWindow.h"
#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/HelpPages.h"
#include "tests/support/TempAliases.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace desk::store;

namespace {

const QString Policy = QStringLiteral("00001234");

// A host as a data module is: the bills of one policy, a new bill takes the policy number, a
// stored bill is followed by an empty one, a bill on column "XXXX" is refused.
class BillHost : public desk::premiums::PremiumBillHost
{
public:
    BillHost()
    {
        bills.setFilter({fieldEquals(QStringLiteral("Polizza"), Policy)});
        bills.onNewRecord = [](Table &t) { t.setValue(QStringLiteral("Polizza"), Policy); };
        bills.beforePost = [this](Table &t) {
            return abandoning ||
                   t.value(QStringLiteral("Colonna")).toString() != QLatin1String("XXXX");
        };
        bills.afterPost = [](Table &t) { t.append(); };
    }
    Table &billTable() override { return bills; }
    void setAbandoning(bool value) override
    {
        abandoning = value;
        abandoned = abandoned || value;
    }

    Table bills{FondoDatLocale, QStringLiteral("TitoliTmp.DB")};
    bool abandoning = false;
    bool abandoned = false;
};

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString focusedName()
{
    return focused() ? focused()->objectName() : QString();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
    QCoreApplication::processEvents();
}

void type(const QString &text)
{
    QTest::keyClicks(focused(), text);
}

void typeAndTab(const QString &text)
{
    type(text);
    press(Qt::Key_Tab);
}

// The stored bills, in the order typed.
QList<QVariantMap> storedBills()
{
    Table t(FondoDatLocale, QStringLiteral("TitoliTmp.DB"));
    t.open();
    QList<QVariantMap> rows;
    for (t.first(); !t.eof(); t.next())
        rows << QVariantMap{{"Ramo", t.value("Ramo")},         {"Quietanza", t.value("Quietanza")},
                            {"Scadenza", t.value("Scadenza")}, {"Premio", t.value("Premio")},
                            {"Mora", t.value("Mora")},         {"Esito", t.value("Esito")},
                            {"Colonna", t.value("Colonna")},   {"Polizza", t.value("Polizza")}};
    return rows;
}

struct Window
{
    desk::test::TempAliases aliases;
    BillHost host;
    std::unique_ptr<desk::premiums::PremiumBillDialog> window;

    Window()
    {
        window = std::make_unique<desk::premiums::PremiumBillDialog>(host);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the bill window did not become active");
        window->findChild<QWidget *>("branchBox")->setFocus(Qt::OtherFocusReason);
    }
    QString text(const char *box) const { return window->findChild<QLineEdit *>(box)->text(); }
    // Branch, bill number, due date, amount, late fee, outcome: the row up to the column box.
    void typeBill(const QString &branch, const QString &number, const QString &amount,
                  const QString &outcome)
    {
        typeAndTab(branch);
        typeAndTab(number);
        typeAndTab(QStringLiteral("10"));
        typeAndTab(amount);
        typeAndTab(QString());
        typeAndTab(outcome);
    }
};

} // namespace

class PremiumBillsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completeBillIsStoredAndEndsTheList_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("storedBranch");
        QTest::addColumn<QString>("storedNumber");
        QTest::addColumn<QString>("column");
        QTest::newRow("empty branch, ordinary column") << ""
                                                       << "123"
                                                       << "i"
                                                       << "00"
                                                       << "0000000123"
                                                       << "IORD";
        QTest::newRow("branch 13, insurance column") << "13"
                                                     << "4567"
                                                     << "a"
                                                     << "13"
                                                     << "0000004567"
                                                     << "ASSI";
        QTest::newRow("full bill number") << "00"
                                          << "1234567890"
                                          << "P"
                                          << "00"
                                          << "1234567890"
                                          << "IORD";
    }
    void completeBillIsStoredAndEndsTheList()
    {
        QFETCH(QString, branch);
        QFETCH(QString, number);
        QFETCH(QString, outcome);
        QFETCH(QString, storedBranch);
        QFETCH(QString, storedNumber);
        QFETCH(QString, column);
        Window w;
        w.typeBill(branch, number, "100", outcome);
        QCOMPARE(focusedName(), QString("colonnaBox"));
        QCOMPARE(w.text("colonnaBox"), column);
        press(Qt::Key_Tab); // the column is kept: on to the next bill
        QCOMPARE(focusedName(), QString("branchBox"));
        press(Qt::Key_F2); // on the empty row after a stored bill: the list ends
        QVERIFY(!w.window->isVisible());
        const QList<QVariantMap> bills = storedBills();
        QCOMPARE(bills.size(), 1);
        QCOMPARE(bills[0]["Ramo"].toString(), storedBranch);
        QCOMPARE(bills[0]["Quietanza"].toString(), storedNumber);
        QCOMPARE(bills[0]["Esito"].toString(), outcome.toUpper());
        QCOMPARE(bills[0]["Colonna"].toString(), column);
        QCOMPARE(bills[0]["Polizza"].toString(), Policy);
        QCOMPARE(bills[0]["Scadenza"].toDate(),
                 QDate(QDate::currentDate().year(), QDate::currentDate().month(), 10));
    }

    void singleCharacterBranchIsCleared()
    {
        Window w;
        typeAndTab("1");
        QCOMPARE(focusedName(), QString("branchBox"));
        QCOMPARE(w.text("branchBox"), QString());
    }

    void lateFeeIsCountedOnce()
    {
        Window w;
        typeAndTab("13");
        typeAndTab("77");
        typeAndTab("10");
        typeAndTab("100");
        typeAndTab("5"); // the amount now includes the late fee
        QCOMPARE(w.host.bills.fieldByName("Premio").asFloat(), 105.0);
        type("i");
        press(Qt::Key_Backtab, Qt::ShiftModifier); // back to the late fee: it comes out again
        QCOMPARE(focusedName(), QString("lateFeeBox"));
        QCOMPARE(w.host.bills.fieldByName("Premio").asFloat(), 100.0);
        typeAndTab("3");
        press(Qt::Key_F2);
        QVERIFY(!w.window->isVisible());
        const QList<QVariantMap> bills = storedBills();
        QCOMPARE(bills.size(), 1);
        QCOMPARE(bills[0]["Premio"].toDouble(), 103.0);
        QCOMPARE(bills[0]["Mora"].toDouble(), 3.0);
    }

    // The help names each field as the window does, and its example of the late fee holds:
    // typed after the amount, it is added to it; back on it, it comes out again.
    void helpMatchesTheWindow()
    {
        Window w;
        QVERIFY(desk::platform::HelpWindow::hasTopic(7)); // registers the pages
        const QString page = desk::test::helpPageText(QStringLiteral("titoli.html"));
        QCOMPARE(desk::test::fieldsNotOnWindow(page, *w.window), QStringList{});
        QVERIFY(page.contains(QStringLiteral("210,30 con 5,30 di mora diventano 215,60")));
        typeAndTab("13");
        typeAndTab("77");
        typeAndTab("10");
        typeAndTab("210,30");
        typeAndTab("5,30");
        QCOMPARE(w.host.bills.fieldByName("Premio").asFloat(), 215.60);
        type("i");
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.host.bills.fieldByName("Premio").asFloat(), 210.30);
    }

    void lateFeeTypedBeforeF2Counts()
    {
        Window w;
        w.typeBill("13", "77", "100", "i");
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), QString("lateFeeBox"));
        type("4");
        press(Qt::Key_F2); // F2 in the late-fee box
        QVERIFY(!w.window->isVisible());
        QCOMPARE(storedBills().value(0)["Premio"].toDouble(), 104.0);
        QCOMPARE(storedBills().value(0)["Mora"].toDouble(), 4.0);
    }

    // F2 in a box that was typed over leaves it as Tab would: its exit rules apply first.
    void f2AppliesTheBoxsExitRules_data()
    {
        QTest::addColumn<int>("backtabs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedBranch");
        QTest::addColumn<QString>("storedNumber");
        QTest::addColumn<QString>("storedColumn");
        QTest::newRow("bill number padded") << 5 << "456" << true << "13"
                                            << "0000000456"
                                            << "ASSI";
        QTest::newRow("two-digit branch") << 6 << "21" << true << "21"
                                          << "0000000077"
                                          << "ASSI";
        QTest::newRow("one-character branch refused") << 6 << "7" << false << ""
                                                      << ""
                                                      << "";
        // A column typed, then back to the outcome: leaving it proposes the column again.
        QTest::newRow("column proposed over the one typed") << 1 << "P" << true << "13"
                                                            << "0000000077"
                                                            << "ASSI";
    }
    void f2AppliesTheBoxsExitRules()
    {
        QFETCH(int, backtabs);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(QString, storedBranch);
        QFETCH(QString, storedNumber);
        QFETCH(QString, storedColumn);
        Window w;
        w.typeBill("13", "77", "100", "i");
        type("XXXX");
        for (int i = 0; i < backtabs; ++i)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        type(typed);
        press(Qt::Key_F2);
        QCOMPARE(!w.window->isVisible(), stored);
        const QList<QVariantMap> bills = storedBills();
        if (!stored) {
            QCOMPARE(focusedName(), QString("branchBox"));
            QCOMPARE(w.text("branchBox"), QString());
            QVERIFY(bills.isEmpty());
            return;
        }
        QCOMPARE(bills.size(), 1);
        QCOMPARE(bills[0]["Ramo"].toString(), storedBranch);
        QCOMPARE(bills[0]["Quietanza"].toString(), storedNumber);
        QCOMPARE(bills[0]["Colonna"].toString(), storedColumn);
        QCOMPARE(bills[0]["Premio"].toDouble(), 100.0);
    }

    void outcomeTakesOnlyItsLetters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("x refused") << "x"
                                   << "";
        QTest::newRow("blank refused") << " "
                                       << "";
        QTest::newRow("digit refused") << "1"
                                       << "";
        QTest::newRow("a in upper case") << "a"
                                         << "A";
        QTest::newRow("p") << "p"
                           << "P";
        QTest::newRow("I") << "I"
                           << "I";
    }
    void outcomeTakesOnlyItsLetters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Window w;
        w.typeBill("13", "77", "100", QString()); // leaving the empty outcome keeps the focus there
        QCOMPARE(focusedName(), QString("outcomeBox"));
        QVERIFY(w.window->findChild<QLabel *>("outcomeHint")->isVisibleTo(w.window.get()));
        type(typed);
        QCOMPARE(w.text("outcomeBox"), shown);
        if (!shown.isEmpty()) {
            press(Qt::Key_Backspace); // refused as well
            QCOMPARE(w.text("outcomeBox"), shown);
        }
    }

    void codeBoxesTakeOnlyNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters and blanks") << "1a 2"
                                            << "12";
        QTest::newRow("second minus") << "-1-2"
                                      << "-12";
    }
    void codeBoxesTakeOnlyNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Window w;
        typeAndTab("13");
        type(typed);
        QCOMPARE(w.text("quietanzaBox"), shown);
    }

    // F2 keeps the window open on an incomplete bill, in the column box and on an empty list.
    void f2KeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("inColumnBox");
        QTest::newRow("no bill yet") << ""
                                     << "" << false;
        QTest::newRow("no bill number") << "100"
                                        << "" << false;
        QTest::newRow("in the column box") << "100"
                                           << "I" << true;
    }
    void f2KeepsTheWindowOpen()
    {
        QFETCH(QString, amount);
        QFETCH(QString, outcome);
        QFETCH(bool, inColumnBox);
        Window w;
        if (!outcome.isEmpty())
            w.typeBill("13", "77", amount, outcome);
        else if (!amount.isEmpty()) {
            typeAndTab("13");
            typeAndTab("");
            typeAndTab("10");
            type(amount);
        }
        if (!inColumnBox && focusedName() == "colonnaBox")
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_F2);
        QVERIFY(w.window->isVisible());
        QCOMPARE(storedBills().size(), 0);
    }

    void escapeRemovesEveryBill()
    {
        Window w;
        for (const char *number : {"1", "2", "3"}) {
            w.typeBill("13", number, "50", "I");
            press(Qt::Key_Tab);
        }
        QCOMPARE(storedBills().size(), 3);
        type("13");
        press(Qt::Key_Escape);
        QVERIFY(!w.window->isVisible());
        QVERIFY(w.host.abandoned);
        QCOMPARE(storedBills().size(), 0);
    }
};

int main(int argc, char **argv)
{
    desk::frame::DeskApplication app(argc, argv);
    PremiumBillsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_premiumbills.moc"
