// deskadmin check at the speed of a scan: the whole check (engine, numbers, orphans, totals,
// cheques, seals, closings) of SQLite books of three desks at 10,000 and 100,000 registrations
// (DESK_BENCH_CHECK_MILLION=1 adds a million), each registration with two to four column rows
// and one or two settlement rows, sealed. The figure is the time per million registrations of
// the largest books, held to the aim of a million checked in ten seconds; then deskadmin restore
// of a copy of the same books, which checks the copy before it takes the books' place, held to
// fifteen seconds a million.

#include "admin/BooksCheck.h"
#include "posting/RegistrationSeal.h"
#include "runtime/store/Database.h"
#include "tests/support/TempAliases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <clocale>
#include <cstdio>

using desk::test::TempAliases;

namespace {

constexpr int Desks = 3;

// n registrations of 14/12/2024 spread over the desks, written straight by the engine, then
// sealed: registration i has 2 + i % 3 column rows of the same amount and, settling them, one
// drawer row or (every other one) two.
void fill(TempAliases &aliases, int n)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1), c(j) AS (VALUES (0), (1), (2), (3)) ")
            .arg(n - 1);
    const QString key = QStringLiteral("1 + i % %1, 1 + i / %1, '2024-12-14'").arg(Desks);
    const QString amount = QStringLiteral("(10 + i % 90)");
    const QString columns = QStringLiteral("(2 + i % 3)");
    aliases.exec(desk::store::FondoDat,
                 numbers + QStringLiteral("INSERT INTO Movimenti (Cassa, NumeroRegistrazione, "
                                          "DataRegistrazione, Agente, CausaleMastrino, "
                                          "TotaleOperazione, DataOperazione, OraOperazione, "
                                          "DescrizioneOperazione, Storno, Stornato) SELECT %1, "
                                          "'12', 'VS01', %2 * %3, '2024-12-14', '10:11:12', "
                                          "'VERSAMENTO', 0, 0 FROM n")
                               .arg(key, amount, columns));
    aliases.exec(desk::store::FondoDat,
                 numbers + QStringLiteral("INSERT INTO Colonne (Cassa, NumeroRegistrazione, "
                                          "DataRegistrazione, Colonna, Polizza, Quietanza, "
                                          "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, "
                                          "CausaleMastrino) SELECT %1, 'AGEN', '00000000', "
                                          "'0000000000', 'VERSAMENTO', %2, 0, 'VS01' FROM n JOIN "
                                          "c ON c.j < %3 ORDER BY i, j")
                               .arg(key, amount, columns));
    // The first drawer row settles all, or all but one column's amount, which the second does.
    aliases.exec(
        desk::store::FondoDat,
        numbers + QStringLiteral("INSERT INTO Finanziario (Cassa, NumeroRegistrazione, "
                                 "DataRegistrazione, ABICAB, NumeroCC, Ragioneria, DataValuta, "
                                 "DataEC, CausaleMastrino, ContanteLire, ContanteEuro, "
                                 "AssegnoLire, AssegnoEuro) SELECT %1, '000000001', "
                                 "'00000000000000000000', 1, '2024-12-14', '2024-12-14', 'VS01', "
                                 "0, CASE WHEN i % 2 = 0 THEN %2 * %3 WHEN j = 0 THEN %2 * (%3 - "
                                 "1) ELSE %2 END, 0, 0 FROM n JOIN c ON c.j < 1 + i % 2 ORDER BY "
                                 "i, j")
                      .arg(key, amount, columns));
    for (int desk = 1; desk <= Desks; ++desk)
        aliases.exec(desk::store::FondoDat,
                     QStringLiteral("UPDATE IntestazioneAgenzia SET NumRegCassa%1 = %2")
                         .arg(desk)
                         .arg((n - desk) / Desks + 1));
    desk::posting::sealUnsealedRegistrations();
}

QByteArray figure(double value)
{
    return QByteArray::number(value, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The figures are read by scripts: a decimal point whatever the operator's locale.
    std::setlocale(LC_NUMERIC, "C");
    QList<int> sizes{10000, 100000};
    if (qEnvironmentVariableIntValue("DESK_BENCH_CHECK_MILLION") == 1)
        sizes << 1000000;
    double perMillion = 0;
    double restoreSeconds = 0;
    for (int n : sizes) {
        TempAliases aliases;
        aliases.addAgency(1, 0);
        fill(aliases, n);
        QString report;
        QTextStream out(&report);
        QElapsedTimer timer;
        timer.start();
        const bool whole = desk::admin::BooksCheck(out).run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        out.flush();
        if (!whole) {
            std::fprintf(stderr, "check of %d registrations found faults:\n%s\n", n,
                         qPrintable(report));
            return 1;
        }
        perMillion = seconds * 1e6 / n;
        std::printf("deskadmin check of %7d registrations: %s s\n", n, figure(seconds).constData());

        // The restore of a copy of these books, in deskadmin as the administrator runs it.
        const QString copy = aliases.folder() + QStringLiteral("/copia.sqlite");
        aliases.exec(desk::store::FondoDat, QStringLiteral("VACUUM INTO '%1'").arg(copy));
        desk::store::Database::closeAll();
        QProcess restore;
        timer.restart();
        restore.start(QStringLiteral(DESKADMIN_PATH), {QStringLiteral("restore"), copy});
        restore.waitForFinished(-1);
        restoreSeconds = timer.nsecsElapsed() / 1e9;
        if (restore.exitStatus() != QProcess::NormalExit || restore.exitCode() != 0) {
            std::fprintf(stderr, "restore of %d registrations refused:\n%s%s\n", n,
                         restore.readAllStandardOutput().constData(),
                         restore.readAllStandardError().constData());
            return 1;
        }
        std::printf("deskadmin restore of %7d registrations: %s s\n", n,
                    figure(restoreSeconds).constData());
    }
    const int largest = sizes.last();
    std::printf("deskadmin check seconds per million (aim: 10 or less) %s\n",
                figure(perMillion).constData());
    std::printf("deskadmin restore seconds at %d (aim: %s or less) %s\n", largest,
                figure(15.0 * largest / 1e6).constData(), figure(restoreSeconds).constData());
    return 0;
}
