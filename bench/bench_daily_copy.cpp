// The day's copy beside the postings: SQLite books with a million Colonne rows
// (DESK_BENCH_COPY_ROWS sets another number), a registration posted again and again, first alone
// and then while the day's copy is taken on its thread, paced as a program takes it; then a copy
// stopped half-way, as when the program ends during it: how long the end waits. Arguments:
// [postings].

#include "posting/RegistrationPosting.h"
#include "runtime/store/DailyBackup.h"
#include "runtime/store/Database.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"
#include "PostingBooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using desk::test::registrations::cashEntry;

double postOnce()
{
    const desk::bench::Stopwatch watch;
    desk::posting::postRegistration(cashEntry(10.0));
    return watch.elapsed().wall * 1000.0;
}

void printPostings(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s %6zu postings  median %.3f ms  p90 %.3f ms  slowest %.3f ms\n", what,
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
}

// The day's copy on a thread, as the program's start takes it; seconds.
double takeCopy(const desk::store::DailyBackup &daily, const QDate &day,
                const std::atomic<bool> &stop, std::atomic<bool> &done)
{
    const desk::bench::Stopwatch watch;
    daily.takeFor(day, &stop);
    done = true;
    return watch.elapsed().wall;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int postings = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    const int rows = qEnvironmentVariableIsSet("DESK_BENCH_COPY_ROWS")
                         ? qEnvironmentVariableIntValue("DESK_BENCH_COPY_ROWS")
                         : 1000000;
    desk::test::TempAliases aliases;
    aliases.addAgency(1, 0);
    desk::bench::fillHistory(
        desk::store::Database::of(desk::store::FondoDat),
        QStringLiteral("INSERT INTO Colonne (Cassa, NumeroRegistrazione, DataRegistrazione, "
                       "Colonna, Polizza, Quietanza, DescrizioneOperazione, ColonnaEntrata) "
                       "VALUES (1, ?, '2020-01-02', 'AGEN', '00001234', '0000000001', "
                       "'STORICO', 10)"),
        rows, 3);
    const auto books = desk::store::AliasSettings::read(QString::fromLatin1(desk::store::FondoDat));
    const desk::store::DailyBackup daily(books);
    for (int i = 0; i < 20; ++i) // statements prepared, pages warm
        postOnce();

    std::vector<double> alone;
    for (int i = 0; i < postings; ++i)
        alone.push_back(postOnce());

    std::atomic<bool> stop = false;
    std::atomic<bool> done = false;
    double copySeconds = 0;
    std::thread copy([&] { copySeconds = takeCopy(daily, QDate(2030, 1, 1), stop, done); });
    std::vector<double> during;
    while (!done)
        during.push_back(postOnce());
    copy.join();

    // Stopped a third of the way, as long as the whole copy took.
    done = false;
    std::thread stopped([&] { takeCopy(daily, QDate(2030, 1, 2), stop, done); });
    std::this_thread::sleep_for(std::chrono::duration<double>(copySeconds / 3));
    const desk::bench::Stopwatch ending;
    stop = true;
    stopped.join();
    const double stopMs = ending.elapsed().wall * 1000.0;
    if (QFileInfo::exists(daily.fileOf(QDate(2030, 1, 2))))
        qFatal("the stopped copy left a file under its name");

    std::printf("%d Colonne rows, books of %.1f MB\n", rows,
                double(QFileInfo(books.sqliteFile()).size()) / 1e6);
    printPostings("posting alone", alone);
    if (!during.empty())
        printPostings("posting during the copy", during);
    std::printf("%-28s %.2f s (paced)\n", "day's copy beside postings", copySeconds);
    std::printf("%-28s %.1f ms (a program ending during the copy waits this long)\n",
                "day's copy stopped", stopMs);
    return 0;
}
