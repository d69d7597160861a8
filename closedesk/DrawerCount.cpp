#include "DrawerCount.h"

#include "ClosingReport.h"

#include "runtime/store/Formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace desk::closedesk {

namespace {

qint64 toCents(double euro)
{
    return std::llround(euro * 100);
}

} // namespace

QString DrawerCount::denominationName(int cents)
{
    if (cents >= 100)
        return QString::number(cents / 100);
    return QStringLiteral("0,%1").arg(cents, 2, 10, QLatin1Char('0'));
}

qint64 DrawerCount::cashEuroCents() const
{
    qint64 total = 0;
    for (size_t i = 0; i < Denominations.size(); ++i)
        total += pieces[i] * Denominations[i];
    return total;
}

QString DrawerCount::piecesText() const
{
    QStringList parts;
    for (size_t i = 0; i < Denominations.size(); ++i)
        parts << QStringLiteral("%1=%2").arg(denominationName(Denominations[i])).arg(pieces[i]);
    return parts.join(QLatin1Char(';'));
}

bool DrawerCount::readPieces(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != qsizetype(Denominations.size()))
        return false;
    for (size_t i = 0; i < Denominations.size(); ++i) {
        const QStringList pair = parts[qsizetype(i)].split(QLatin1Char('='));
        bool ok = false;
        pieces[i] = pair.value(1).toLongLong(&ok);
        if (pair.size() != 2 || pair[0] != denominationName(Denominations[i]) || !ok)
            return false;
    }
    return true;
}

CountComparison CountComparison::of(const DayClosing &day, const DrawerCount &count)
{
    CountComparison c;
    c.euroRate = day.euroRate;
    c.cashEuro = {QStringLiteral("Contanti in Euro"), Unit::Cents, toCents(day.settlement.cashEuro),
                  count.cashEuroCents()};
    c.cashLire = {QStringLiteral("Contanti in Lire"), Unit::Lire,
                  std::llround(day.settlement.cashLire), count.cashLire};
    c.cheques = {QStringLiteral("Assegni in distinta (numero)"), Unit::Pieces, day.chequeCount,
                 count.chequeCount};
    c.chequesEuro = {QStringLiteral("Assegni in Euro"), Unit::Cents, toCents(day.chequesListedEuro),
                     count.chequesEuroCents};
    c.chequesLire = {QStringLiteral("Assegni in Lire"), Unit::Lire,
                     std::llround(day.chequesListedLire), count.chequesLire};
    for (const DayClosing::Terminal &terminal : day.terminals)
        c.terminals.append({terminalCaption(terminal.terminal), Unit::Cents,
                            toCents(terminal.amount), count.terminalCents.value(terminal.terminal),
                            terminal.terminal});
    return c;
}

QList<const CountComparison::Line *> CountComparison::lines() const
{
    QList<const Line *> all{&cashEuro, &cashLire, &cheques, &chequesEuro, &chequesLire};
    for (const Line &terminal : terminals)
        all << &terminal;
    return all;
}

QString terminalCaption(const QString &terminal)
{
    return QStringLiteral("Terminale POS ") + terminal;
}

QString CountComparison::terminalsText() const
{
    QJsonArray stored;
    for (const Line &line : terminals)
        stored.append(QJsonObject{
            {"terminale", line.terminal}, {"atteso", line.expected}, {"contato", line.counted}});
    return QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
}

bool CountComparison::readTerminals(const QString &text)
{
    QList<Line> read;
    const QJsonDocument stored = QJsonDocument::fromJson(text.toUtf8());
    if (!stored.isArray())
        return false;
    for (const QJsonValue &value : stored.array()) {
        const QJsonObject line = value.toObject();
        const QString terminal = line.value(QLatin1String("terminale")).toString();
        const QJsonValue expected = line.value(QLatin1String("atteso"));
        const QJsonValue counted = line.value(QLatin1String("contato"));
        if (terminal.isEmpty() || !expected.isDouble() || !counted.isDouble())
            return false;
        read.append({terminalCaption(terminal), Unit::Cents, qint64(expected.toDouble()),
                     qint64(counted.toDouble()), terminal});
    }
    terminals = read;
    return true;
}

qint64 CountComparison::lireInCents(qint64 lire) const
{
    return std::llround(double(lire) * 100 / euroRate);
}

qint64 CountComparison::totalDifferenceCents() const
{
    // The Lire lines as their Euro rows show them, so the total is the sum of the rows above it.
    qint64 total = cashEuro.difference() + chequesEuro.difference();
    for (const Line &terminal : terminals)
        total += terminal.difference();
    for (const Line *lire : {&cashLire, &chequesLire})
        total += lireInCents(lire->counted) - lireInCents(lire->expected);
    return total;
}

QString differenceName(qint64 difference)
{
    if (difference > 0)
        return QStringLiteral("Eccedenza");
    if (difference < 0)
        return QStringLiteral("Ammanco");
    return QStringLiteral("In pari");
}

QString formatCents(qint64 cents)
{
    return formatAmount(double(cents) / 100);
}

QString formatCount(qint64 value, CountComparison::Unit unit)
{
    switch (unit) {
    case CountComparison::Unit::Cents:
        return formatCents(value);
    case CountComparison::Unit::Lire:
        return value == 0 ? QStringLiteral("0") : formatLire(double(value));
    case CountComparison::Unit::Pieces:
        break;
    }
    return QString::number(value);
}

bool parseCents(const QString &text, qint64 &cents)
{
    if (text.trimmed().isEmpty()) {
        cents = 0;
        return true;
    }
    bool ok = false;
    const double amount = store::parseNumber(text, &ok);
    if (ok)
        cents = toCents(amount);
    return ok;
}

} // namespace desk::closedesk
