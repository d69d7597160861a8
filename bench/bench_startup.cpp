// Start-up: each desk program built beside this benchmark, run to its first paint and ended there
// (DESK_EXIT_AFTER_PAINT), whole processes, in pairs within one run, against two baselines: a plain
// one-window Qt program, and a program that does the same work the direct way (the same Qt
// modules, the translation, the books opened, a form of a desk screen's size). The programs open a
// demo agency in a temporary folder; the benchmark holds the suite menu's title so the start guard
// lets them in, and lets it go for the menu itself, which refuses to open twice. Arguments:
// [pairs].

#include "runtime/frame/StartGuard.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "tests/support/TempAliases.h"

#include "PairedRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

extern char **environ;

namespace {

// The peak resident memory of each run, in KiB, by program.
std::map<QString, std::vector<double>> peakMemory;

// Runs a program to its end; CPU time is the child's user and system time. Its peak resident
// memory (at its first paint, where it ends) is kept.
desk::bench::Sample runProcess(const QString &program)
{
    const QByteArray path = QFile::encodeName(program);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    // The programs' "first paint" line is not the benchmark's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    desk::bench::Stopwatch watch;
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), &quiet, nullptr, argv, environ) != 0)
        qFatal("cannot start %s", path.constData());
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    desk::bench::Sample sample = watch.elapsed();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s ended with status %d", path.constData(), status);
    peakMemory[program].push_back(double(usage.ru_maxrss));
    sample.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return sample;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QDir bin(QCoreApplication::applicationDirPath());

    desk::test::TempAliases aliases; // DESK_ALIASES now names it, for the children too
    aliases.addAgency();
    for (int i = 0; i < 8; ++i)
        aliases.insert("DsColonne", {{"Colonna", QString("C%1").arg(i)},
                                     {"Descrizione", "COLONNA"},
                                     {"Visualizzazione", i + 1}});
    desk::store::Database::closeAll();
    // The programs start only while the menu is open; the menu itself refuses to start twice.
    std::optional<desk::platform::WindowTitleRegistration> menu;
    menu.emplace(QString::fromUtf8(desk::frame::MenuTitle));
    qputenv("DESK_EXIT_AFTER_PAINT", "1");

    struct Baseline
    {
        const char *program;
        const char *label;
    };
    const Baseline baselines[] = {{"one_window", "one-window Qt program"},
                                  {"form_window", "plain Qt program with books and form"}};
    for (const char *name : {"rowdesk", "slipdesk", "stubdesk", "closedesk", "deskmenu"}) {
        const QString program = bin.filePath(QString::fromLatin1(name));
        if (!QFileInfo(program).isExecutable())
            continue;
        if (qstrcmp(name, "deskmenu") == 0)
            menu.reset();
        for (const Baseline &against : baselines) {
            const QString baseline = bin.filePath(QString::fromLatin1(against.program));
            const std::string label = against.label;
            peakMemory.clear();
            runProcess(program); // files in the page cache for both sides
            runProcess(baseline);
            const desk::bench::PairTimes times = desk::bench::runSampledPairs(
                pairs, [] { QCoreApplication::processEvents(); },
                [&] { return runProcess(program); }, [&] { return runProcess(baseline); });
            std::printf("%s against the %s, %d pairs\n", name, label.c_str(), pairs);
            desk::bench::printTimes(name, times.measured);
            desk::bench::printTimes(label, times.baseline);
            desk::bench::printAim(std::string(name) + " start to first paint / " + label + ", wall",
                                  1.15, true, times.ratio(&desk::bench::Sample::wall));
            desk::bench::printAim(std::string(name) + " start to first paint / " + label + ", CPU",
                                  1.15, true, times.ratio(&desk::bench::Sample::cpu));
            const double memory = desk::bench::median(peakMemory[program]);
            const double baselineMemory = desk::bench::median(peakMemory[baseline]);
            std::printf("  peak memory: %s %.1f MiB, %s %.1f MiB\n", name, memory / 1024,
                        label.c_str(), baselineMemory / 1024);
            desk::bench::printAim(std::string(name) + " peak memory at first paint / " + label, 1.2,
                                  true, memory / baselineMemory);
        }
    }
    return 0;
}
