#include "runtime/frame/DateCompletion.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/ProgramCaption.h"
#include "runtime/suite/Values.h"
#include "tests/support/ModalAnswerer.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace desk::suite;
using namespace desk::frame;
using desk::test::ModalAnswerer;

class SuiteValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        setProgramCaption(QStringLiteral("Incasso Quietanze"));
    }

    void completeDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");

        const QDate today(2024, 12, 14);
        QTest::newRow("empty") << "" << today << today << false;
        QTest::newRow("no digits at all") << " ./" << today << today << false;
        QTest::newRow("one digit") << "5" << today << QDate(2024, 12, 5) << false;
        QTest::newRow("two digits") << "25" << today << QDate(2024, 12, 25) << false;
        QTest::newRow("three digits") << "253" << today << QDate(2024, 3, 25) << false;
        QTest::newRow("dot dropped") << "25.3" << today << QDate(2024, 3, 25) << false;
        QTest::newRow("four digits") << "2503" << today << QDate(2024, 3, 25) << false;
        QTest::newRow("five digits") << "25 03 5" << today << QDate(2025, 3, 25) << false;
        QTest::newRow("six digits") << "25 03 25" << today << QDate(2025, 3, 25) << false;
        QTest::newRow("six digits, later year")
            << "250325" << QDate(2031, 6, 1) << QDate(2025, 3, 25) << false;
        QTest::newRow("seven digits") << "25 03 025" << today << QDate(2025, 3, 25) << false;
        QTest::newRow("eight digits") << "25/03/2025" << today << QDate(2025, 3, 25) << false;
        QTest::newRow("ten digits") << "25 03 2025 17" << today << QDate(2025, 3, 25) << false;
        QTest::newRow("leap day") << "29022024" << today << QDate(2024, 2, 29) << false;
        QTest::newRow("no leap day") << "29022023" << today << today << true;
        QTest::newRow("day beyond month") << "3102" << today << today << true;
        QTest::newRow("day 00") << "00" << today << today << true;
        QTest::newRow("month 00") << "0100" << today << today << true;
        QTest::newRow("month 13") << "0113" << today << today << true;
        QTest::newRow("eleven digits") << "25032025171" << today << today << true;
    }

    void completeDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);

        ModalAnswerer answers;
        QCOMPARE(desk::frame::completeDate(typed, today), expected);
        if (refused) {
            QCOMPARE(answers.texts(), QStringList{"Data non valida"});
            QCOMPARE(answers.titles(), QStringList{"Incasso Quietanze"});
        } else {
            QCOMPARE(answers.seen().size(), 0);
        }
    }

    void roundAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("third decimal up") << 1234.567 << 1234.57;
        QTest::newRow("one decimal kept") << 1234.5 << 1234.5;
        QTest::newRow("tiny negative is zero") << -0.004 << 0.0;
        QTest::newRow("negative") << -2.499 << -2.5;
        QTest::newRow("half away from zero, no groups") << 1000000.125 << 1000000.13;
        QTest::newRow("whole") << 12.0 << 12.0;
    }

    void roundAmount()
    {
        QFETCH(double, amount);
        QFETCH(double, expected);
        QCOMPARE(desk::suite::roundAmount(amount), expected);
        QVERIFY(!std::signbit(desk::suite::roundAmount(amount)) || expected < 0); // never a "-0,00"
    }

    // The rounding is what the amount shows as "##0.00", read back: amounts of every size and
    // sign, ties on the half cent and sums of Lire at the Euro rate among them.
    void roundAmountIsTheShownAmount()
    {
        QRandomGenerator random(20261215);
        QList<double> amounts{
            0.005,     0.015, 0.125,        -0.125, 2.675, 1.005, 96813.5 / 1936.27,
            0.1 + 0.2, -1e-9, 123456789.995};
        for (int i = 0; i < 200000; ++i) {
            const double magnitude = std::pow(10.0, random.bounded(9.0) - 3);
            amounts << (random.bounded(2.0) - 1) * magnitude;
            amounts << (random.bounded(2000000) - 1000000) / 1000.0 + 0.0005 * random.bounded(2);
        }
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        for (double amount : std::as_const(amounts)) {
            const double shown = desk::store::parseNumber(
                desk::store::formatNumber(amount, QStringLiteral("##0.00"), italian), nullptr,
                italian);
            if (desk::suite::roundAmount(amount) != shown)
                QFAIL(qPrintable(QStringLiteral("%1: %2, shown %3")
                                     .arg(amount, 0, 'g', 17)
                                     .arg(desk::suite::roundAmount(amount), 0, 'g', 17)
                                     .arg(shown, 0, 'g', 17)));
        }
    }

    void fixedWidthDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "RIMBORSO"
                               << "RIMBORSO" + QString(13, ' ') + "(Acc/Add)";
        QTest::newRow("long") << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                              << "ABCDEFGHIJKLMNOPQRSTU(Acc/Add)";
        QTest::newRow("exactly 21") << "ABCDEFGHIJKLMNOPQRSTU"
                                    << "ABCDEFGHIJKLMNOPQRSTU(Acc/Add)";
        QTest::newRow("empty") << "" << QString(21, ' ') + "(Acc/Add)";
    }

    void fixedWidthDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        const QString result = desk::suite::fixedWidthDescription(description);
        QCOMPARE(result, expected);
        QCOMPARE(result.size(), 30);
    }

    // Dates and times are stored and sealed in the engine's ISO forms: the quick forms must give
    // exactly what Qt's own formatting gives, at the ends of the range and outside it too.
    void storedFormsAreQtsOwn_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("ordinary") << QDate(2024, 12, 14) << QTime(9, 5, 7);
        QTest::newRow("first of the year, midnight") << QDate(2025, 1, 1) << QTime(0, 0, 0);
        QTest::newRow("year 1, last second") << QDate(1, 1, 1) << QTime(23, 59, 59);
        QTest::newRow("year 9999, with milliseconds")
            << QDate(9999, 12, 31) << QTime(12, 0, 0, 999);
        QTest::newRow("year 10000") << QDate(10000, 1, 1) << QTime(1, 2, 3);
        QTest::newRow("before Christ") << QDate(-44, 3, 15) << QTime(10, 0);
        QTest::newRow("never given") << QDate() << QTime();
    }
    void storedFormsAreQtsOwn()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QCOMPARE(desk::store::isoDateText(date), date.toString(Qt::ISODate));
        QCOMPARE(desk::store::clockTimeText(time), time.toString(QStringLiteral("HH:mm:ss")));
    }
};

QTEST_MAIN(SuiteValuesTest)

#include "tst_suitevalues.moc"
