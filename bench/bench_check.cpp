// The books' check at the speed of a scan: the seals of desk 1 recomputed from its tables read
// once in key order, at 10,000 and 100,000 registrations (DESK_BENCH_CHECK_MILLION=1 adds a
// million), each with a column row and a drawer row as a rowdesk cash entry has. The figure is
// the time per million registrations, held to the aim of a million checked in ten seconds.

#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "tests/support/TempAliases.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using desk::test::TempAliases;

namespace {

// n registrations of 14/12/2024 on desk 1 written straight by the engine, then sealed.
void fill(TempAliases &aliases, int n)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) ")
            .arg(n);
    aliases.exec(
        desk::store::FondoDat,
        numbers + QStringLiteral("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, "
                                 "DataRegistrazione, Agente, CausaleMastrino, TotaleOperazione, "
                                 "DataOperazione, OraOperazione, DescrizioneOperazione, Storno, "
                                 "Stornato) SELECT 1, i, '2024-12-14', '12', 'VS01', 10 + i % 90, "
                                 "'2024-12-14', '10:11:12', 'VERSAMENTO', 0, 0 FROM n"));
    aliases.exec(
        desk::store::FondoDat,
        numbers + QStringLiteral("INSERT INTO Colonne (Cassa, NumeroRegistrazione, "
                                 "DataRegistrazione, Colonna, Polizza, Quietanza, "
                                 "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
                                 "CausaleMastrino) SELECT 1, i, '2024-12-14', 'AGEN', '00000000', "
                                 "'0000000000', 'VERSAMENTO', 10 + i % 90, 0, 'VS01' FROM n"));
    aliases.exec(desk::store::FondoDat,
                 numbers +
                     QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, "
                                    "DataRegistrazione, ABICAB, NumeroCC, Ragioneria, DataValuta, "
                                    "DataEC, CausaleMastrino, ContanteLire, ContanteEuro, "
                                    "AssegnoLire, AssegnoEuro) SELECT 1, i, '2024-12-14', "
                                    "'000000001', '00000000000000000000', 1, '2024-12-14', "
                                    "'2024-12-14', 'VS01', 0, 10 + i % 90, 0, 0 FROM n"));
    aliases.exec(desk::store::FondoDat,
                 QStringLiteral("UPDATE IntestazioneAgenzia SET NumRegCassa1 = %1").arg(n));
    desk::posting::SealUnsealedRegistrations();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{10000, 100000};
    if (qEnvironmentVariableIntValue("DESK_BENCH_CHECK_MILLION") == 1)
        sizes << 1000000;
    for (int n : sizes) {
        TempAliases aliases;
        aliases.addAgency(1, 0);
        fill(aliases, n);
        QElapsedTimer timer;
        timer.start();
        const desk::posting::SealCheck check = desk::posting::VerifySeals(1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!check.faults.isEmpty() || check.registrations != n) {
            std::fprintf(stderr, "check of %d registrations found %d faults\n", n,
                         int(check.faults.size()));
            return 1;
        }
        const double perMillion = seconds * 1e6 / n;
        std::printf("seals of %7d registrations checked, seconds per million (aim: 10 or less) "
                    "%.2f\n",
                    n, perMillion);
    }
    return 0;
}
