#include "LargeCash.h"

#include "runtime/suite/Values.h"

namespace desk::closing {

QList<DayClosing::LargeCash> LargeCashOf(const QList<DayClosing::Registration> &registrations,
                                         const QMap<int, double> &cash, double threshold)
{
    QList<DayClosing::LargeCash> large;
    for (const DayClosing::Registration &r : registrations) {
        const double taken = suite::RoundAmount(cash.value(r.number));
        if (!r.isCarryForward() && taken > suite::RoundAmount(threshold))
            large.append({r.number, r.description, taken});
    }
    return large;
}

ClosingReport::Table LargeCashTable(const DayClosing &closing)
{
    ClosingReport::Table t{QStringLiteral("Registrazioni regolate in contanti oltre %1 Euro")
                               .arg(FormatAmount(closing.largeCashThreshold)),
                           {{QStringLiteral("N. Reg."), 10},
                            {QStringLiteral("Descrizione"), 36},
                            {QStringLiteral("Contanti"), 18, true}},
                           {},
                           QString()};
    double total = 0;
    for (const DayClosing::LargeCash &r : closing.largeCash) {
        t.rows.append({{QStringLiteral("%1").arg(r.number, 5, 10, QLatin1Char('0')), r.description,
                        FormatAmount(r.cash)}});
        total += r.cash;
    }
    t.rows.append({{QStringLiteral("Totale (%1)").arg(closing.largeCash.size()), QString(),
                    FormatAmount(total)},
                   ClosingReport::RowKind::Total});
    return t;
}

} // namespace desk::closing
