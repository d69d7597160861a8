// The terminal rule: a terminal that does not answer is asked what became of the payment before
// anything is started again, so a payment is never taken twice nor lost; and the typed-slip
// terminal answers with what the operator typed.

#include "settlement/PaymentTerminal.h"

#include <QtTest>

using desk::posting::CardPayment;
using namespace desk::settlement;
using State = TerminalAnswer::State;

Q_DECLARE_METATYPE(State)

namespace {

// A terminal scripted call by call: each start and each status answers the next of its own
// script (NoAnswer once the script runs out); a start answered Taken or left without answer after
// taking (takesSilently) takes the payment.
class FakeTerminal : public PaymentTerminal
{
public:
    QList<State> starts;
    QList<State> statuses;
    bool takesSilently = false; // a start without answer took the payment all the same
    int taken = 0;              // payments the card was charged
    int started = 0;
    QList<QString> calls;

    TerminalAnswer startPayment(double amountEuro) override
    {
        calls << QStringLiteral("start");
        ++started;
        const State state = starts.isEmpty() ? State::NoAnswer : starts.takeFirst();
        if (state == State::Taken || (state == State::NoAnswer && takesSilently)) {
            ++taken;
            m_slip = {QStringLiteral("VISA"), QStringLiteral("30041527"), QString::number(taken),
                      QStringLiteral("A1"),   QStringLiteral("0042"),     amountEuro};
        }
        return {state, state == State::Taken ? m_slip : CardPayment{}};
    }
    TerminalAnswer lastPaymentStatus() override
    {
        calls << QStringLiteral("status");
        State state = statuses.isEmpty() ? State::NoAnswer : statuses.takeFirst();
        // A status answers the truth when it answers.
        if (state != State::NoAnswer)
            state = taken > 0 && started == taken ? State::Taken : State::NotTaken;
        return {state, state == State::Taken ? m_slip : CardPayment{}};
    }
    std::optional<double> batchTotal() override { return std::nullopt; }

private:
    CardPayment m_slip;
};

} // namespace

class PaymentTerminalTest : public QObject
{
    Q_OBJECT
private slots:
    void neverTwiceNeverLost_data()
    {
        QTest::addColumn<QList<State>>("starts");
        QTest::addColumn<QList<State>>("statuses");
        QTest::addColumn<bool>("takesSilently");
        QTest::addColumn<State>("outcome");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QStringList>("calls");
        const State taken = State::Taken, notTaken = State::NotTaken, none = State::NoAnswer;
        QTest::newRow("answered at once")
            << QList<State>{taken} << QList<State>{} << false << taken << 1 << QStringList{"start"};
        QTest::newRow("timed out after taking: asked, not taken again")
            << QList<State>{none} << QList<State>{taken} << true << taken << 1
            << QStringList{"start", "status"};
        QTest::newRow("timed out before taking: asked, then started again")
            << QList<State>{none, taken} << QList<State>{notTaken} << false << taken << 1
            << QStringList{"start", "status", "start"};
        QTest::newRow("status silent once, then answers")
            << QList<State>{none} << QList<State>{none, taken} << true << taken << 1
            << QStringList{"start", "status", "status"};
        QTest::newRow("never answers again: left to look up, never started twice")
            << QList<State>{none} << QList<State>{none, none, none} << true << none << 1
            << QStringList{"start", "status", "status", "status"};
        QTest::newRow("refused: not taken, not retried")
            << QList<State>{notTaken} << QList<State>{} << false << notTaken << 0
            << QStringList{"start"};
    }
    void neverTwiceNeverLost()
    {
        QFETCH(QList<State>, starts);
        QFETCH(QList<State>, statuses);
        QFETCH(bool, takesSilently);
        FakeTerminal terminal;
        terminal.starts = starts;
        terminal.statuses = statuses;
        terminal.takesSilently = takesSilently;
        const TerminalAnswer answer = takeCardPayment(terminal, 35.5);
        QTEST(answer.state, "outcome");
        QTEST(terminal.taken, "taken");
        QTEST(QStringList(terminal.calls), "calls");
        if (answer.state == State::Taken)
            QCOMPARE(answer.slip.amountEuro, 35.5);
    }

    void typedSlipAnswersWhatWasTyped()
    {
        QList<double> asked;
        std::optional<CardPayment> typed = CardPayment{
            QStringLiteral("MAESTRO"), QStringLiteral("30041528"), QStringLiteral("000871"),
            QStringLiteral("A7Z991"),  QStringLiteral("4821"),     12.0};
        TypedSlipTerminal terminal(
            [&](double amount) {
                asked << amount;
                return typed;
            },
            [] { return std::optional<double>(1234.5); });
        TerminalAnswer answer = takeCardPayment(terminal, 12.0);
        QCOMPARE(answer.state, State::Taken);
        QCOMPARE(answer.slip, *typed);
        QCOMPARE(terminal.lastPaymentStatus().slip, *typed);
        QCOMPARE(asked, QList<double>{12.0});
        // The operator gave up typing the slip: nothing taken, nothing asked again.
        typed.reset();
        answer = takeCardPayment(terminal, 8.0);
        QCOMPARE(answer.state, State::NotTaken);
        QCOMPARE(terminal.lastPaymentStatus().state, State::NotTaken);
        QCOMPARE(asked, (QList<double>{12.0, 8.0}));
        QCOMPARE(terminal.batchTotal(), std::optional<double>(1234.5));
    }
};

QTEST_GUILESS_MAIN(PaymentTerminalTest)
#include "tst_paymentterminal.moc"
