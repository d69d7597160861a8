#pragma once

#include "DayClosing.h"

#include <QMap>
#include <QString>

#include <array>

namespace desk::closedesk {

// What the operator counted in the drawer at the end of the day. Euro are kept in cents and Lire
// in whole Lire, as integers: a count of a hundred coins of 0,01 is 1,00 exactly.
struct DrawerCount
{
    // The Euro banknotes and coins, in cents, from 500 down to 0,01.
    static constexpr std::array<int, 15> Denominations{
        50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    // The most pieces of one denomination, and cheques, a count takes.
    static constexpr qint64 MaxPieces = 999999;
    // "500", "0,50": a denomination as the operator reads it.
    static QString denominationName(int cents);

    std::array<qint64, Denominations.size()> pieces{}; // by denomination, in the order above
    qint64 cashLire = 0;
    int chequeCount = 0;
    qint64 chequesEuroCents = 0;
    qint64 chequesLire = 0;
    // Each POS terminal's batch total (its closing report), in cents, by terminal.
    QMap<QString, qint64> terminalCents;

    qint64 cashEuroCents() const;

    // The pieces as stored with a recorded closing: "500=2;200=0;…;0,01=3".
    QString piecesText() const;
    bool readPieces(const QString &text);

    bool operator==(const DrawerCount &) const = default;
};

// The books against the count: each line expected, counted and their difference (counted less
// expected, so an excess is positive and a shortage negative).
struct CountComparison
{
    enum class Unit { Cents, Lire, Pieces };

    struct Line
    {
        QString caption;
        Unit unit = Unit::Cents;
        qint64 expected = 0;
        qint64 counted = 0;
        QString terminal = {}; // a terminal's line: the terminal
        qint64 difference() const { return counted - expected; }
    };

    Line cashEuro;
    Line cashLire;
    Line cheques;
    Line chequesEuro;
    Line chequesLire;
    QList<Line> terminals; // each terminal's card payments against its batch total, in cents
    double euroRate = 0;

    // Expected cash: the Euro the drawer rows hold for the day, change given back already taken
    // off; the Lire cash apart. Expected cheques: the deposit list. Expected on a terminal: the
    // day's card payments on it, refunds netted.
    static CountComparison of(const DayClosing &day, const DrawerCount &count);

    // The drawer's lines, then the terminals'.
    QList<const Line *> lines() const;
    // A difference in Lire in Euro cents at the day's rate.
    qint64 lireInCents(qint64 lire) const;
    // The whole difference in Euro cents: cash, cheques and terminals, the Lire lines at the
    // rate.
    qint64 totalDifferenceCents() const;

    // The terminals' lines as a recorded closing keeps them, each terminal with its expected and
    // counted cents (JSON: [{"terminale":"30041527","atteso":12345,"contato":12344}]); and read
    // back (false, nothing read, for text that is no such list).
    QString terminalsText() const;
    bool readTerminals(const QString &text);
};

// "Terminale POS 30041527": a terminal's line in the comparison.
QString terminalCaption(const QString &terminal);
// "Eccedenza", "Ammanco", or "In pari" for a difference.
QString differenceName(qint64 difference);
// Cents as the reports show amounts: "1.234,50".
QString formatCents(qint64 cents);
// A figure of a comparison line in its unit: cents as amounts, whole Lire, plain pieces.
QString formatCount(qint64 value, CountComparison::Unit unit);
// An amount typed in the locale's form in cents; false when it is no amount.
bool parseCents(const QString &text, qint64 &cents);

} // namespace desk::closedesk
