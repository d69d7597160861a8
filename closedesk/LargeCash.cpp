/*
 * Picks the registrations whose cash exceeds a threshold and lays out a closing's stored list of
 * them as a report table with a total.
 */
#include "LargeCash.h"

#include "runtime/suite/Values.h"

namespace desk::closedesk {

QList<DayClosing::LargeCash> largeCashOf(const QList<DayClosing::Registration> &registrations,
                                         const QMap<int, double> &cash, double threshold)
{
    QList<DayClosing::LargeCash> large;
    for (const DayClosing::Registration &r : registrations) {
        // A registration missing from the map counts as 0. Both sides are rounded before a strict
        // comparison, so cash equal to the threshold is left out: 1000 against 1000 is not listed.
        const double taken = suite::roundAmount(cash.value(r.number));
        if (!r.isCarryForward() && taken > suite::roundAmount(threshold))
            large.append({r.number, r.description, taken});
    }
    return large;
}

ClosingReport::Table largeCashTable(const DayClosing &closing)
{
    ClosingReport::Table t{QStringLiteral("Registrazioni regolate in contanti oltre %1 Euro")
                               .arg(formatAmount(closing.largeCashThreshold)),
                           {{QStringLiteral("N. Reg."), 10},
                            {QStringLiteral("Descrizione"), 36},
                            {QStringLiteral("Contanti"), 18, true}},
                           {},
                           QString()};
    double total = 0;
    for (const DayClosing::LargeCash &r : closing.largeCash) {
        // Numbers are padded with zeros to five digits: 42 is shown as 00042.
        t.rows.append({{QStringLiteral("%1").arg(r.number, 5, 10, QLatin1Char('0')), r.description,
                        formatAmount(r.cash)}});
        total += r.cash;
    }
    t.rows.append({{QStringLiteral("Totale (%1)").arg(closing.largeCash.size()), QString(),
                    formatAmount(total)},
                   ClosingReport::RowKind::Total});
    return t;
}

} // namespace desk::closedesk
