#include "CountTables.h"

namespace desk::closedesk {

using Row = ClosingReport::Row;
using RowKind = ClosingReport::RowKind;
using Table = ClosingReport::Table;
using Unit = CountComparison::Unit;

namespace {

Table piecesTable(const DrawerCount &count)
{
    Table t{QStringLiteral("Conteggio del cassetto"),
            {{QStringLiteral("Taglio in Euro"), 20},
             {QStringLiteral("Pezzi"), 10, true},
             {QStringLiteral("Importo Euro"), 16, true}},
            {},
            {}};
    for (size_t i = 0; i < DrawerCount::Denominations.size(); ++i) {
        const int cents = DrawerCount::Denominations[i];
        t.rows.append({{DrawerCount::denominationName(cents), QString::number(count.pieces[i]),
                        formatCents(count.pieces[i] * cents)}});
    }
    t.rows.append(
        {{QStringLiteral("Totale contanti in Euro"), QString(), formatCents(count.cashEuroCents())},
         RowKind::Total});
    return t;
}

Row comparisonRow(const QString &caption, qint64 expected, qint64 counted, Unit unit,
                  RowKind kind = RowKind::Plain)
{
    const qint64 difference = counted - expected;
    return {{caption, formatCount(expected, unit), formatCount(counted, unit),
             formatCount(difference, unit), differenceName(difference)},
            kind};
}

Table comparisonTable(const CountComparison &c)
{
    Table t{QStringLiteral("Confronto tra libri e conteggio"),
            {{QStringLiteral("Voce"), 30},
             {QStringLiteral("Atteso"), 13, true},
             {QStringLiteral("Contato"), 13, true},
             {QStringLiteral("Differenza"), 13, true},
             {QStringLiteral("Esito"), 10}},
            {},
            {}};
    for (const CountComparison::Line *line : c.lines()) {
        t.rows.append(comparisonRow(line->caption, line->expected, line->counted, line->unit));
        if (line->unit == Unit::Lire)
            t.rows.append(comparisonRow(line->caption + QStringLiteral(", in Euro"),
                                        c.lireInCents(line->expected), c.lireInCents(line->counted),
                                        Unit::Cents));
    }
    const qint64 total = c.totalDifferenceCents();
    t.rows.append({{QStringLiteral("Differenza complessiva in Euro"), QString(), QString(),
                    formatCents(total), differenceName(total)},
                   RowKind::Total});
    return t;
}

} // namespace

void addCountTables(ClosingReport &report, const DrawerCount &count,
                    const CountComparison &comparison)
{
    report.tables.append(piecesTable(count));
    report.tables.append(comparisonTable(comparison));
}

ClosingReport countedReport(const DayClosing &day, const DrawerCount &count, const QString &record)
{
    ClosingReport report = ClosingReport::of(day);
    report.record = record;
    addCountTables(report, count, CountComparison::of(day, count));
    return report;
}

} // namespace desk::closedesk
