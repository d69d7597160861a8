#pragma once

// Instructions counted by callgrind, for the posting benchmarks' instruction ratios: the
// hardware counters are not there on every machine, a simulated processor is. The benchmark
// runs itself again under valgrind with collection off, once per side and shape, and the child
// switches collection on around the runs of its one side only; the totals are read from the out
// files.

#include "PairedRun.h"

#include <valgrind/callgrind.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desk::bench {

// "--count SIDE SHAPE": this run is a child counting SIDE ("posting" or "bare") on the shape
// numbered SHAPE.
struct CountedRun
{
    QString side;
    int shape = -1;

    static CountedRun fromArguments(int argc, char **argv)
    {
        for (int i = 1; i + 2 < argc; ++i)
            if (std::strcmp(argv[i], "--count") == 0)
                return {QString::fromLocal8Bit(argv[i + 1]), std::atoi(argv[i + 2])};
        return {};
    }
    bool isChild() const { return shape >= 0; }
    bool counts(const char *which) const { return side == QLatin1String(which); }
};

inline bool hasArgument(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

// The work with callgrind's collection on around it when counted; outside valgrind a no-op.
template <typename Work> void countedIf(bool counted, Work &&work)
{
    if (counted)
        CALLGRIND_TOGGLE_COLLECT;
    work();
    if (counted)
        CALLGRIND_TOGGLE_COLLECT;
}

// One shape of a posting benchmark against its bare side: warmed up, then either counted (in a
// child run under callgrind, its one side only) or timed in pairs with the ratios printed as
// "<program> posting / bare sqlite3, CPU|wall, <shape> (aim: ...) R".
struct PostingShape
{
    int number = 0;
    std::string name;
    std::string heading; // the line above the shape's times
    int warmups = 0;
};

inline void runPostingShape(const CountedRun &counted, int countedPairs, int pairs,
                            const std::string &program, const PostingShape &shape,
                            const std::function<void()> &compose, const std::function<void()> &post,
                            const std::function<void()> &bare)
{
    if (counted.isChild() && counted.shape != shape.number)
        return;
    const auto posting = [&] { countedIf(counted.counts("posting"), post); };
    const auto barePosting = [&] { countedIf(counted.counts("bare"), bare); };
    for (int i = 0; i < shape.warmups; ++i) { // statements prepared and pages warm on both sides
        compose();
        post();
        bare();
    }
    if (counted.isChild()) {
        runPairs(countedPairs, compose, posting, barePosting);
        return;
    }
    const PairTimes times = runPairs(pairs, compose, posting, barePosting);
    std::printf("%s: %s, %d pairs\n", shape.name.c_str(), shape.heading.c_str(), pairs);
    printTimes(program + " posting", times.measured);
    printTimes("bare sqlite3", times.baseline);
    const std::string of = ", " + shape.name;
    printAim(program + " posting / bare sqlite3, CPU" + of, 1.3, true, times.ratio(&Sample::cpu));
    printAim(program + " posting / bare sqlite3, wall" + of, 1.15, true,
             times.ratio(&Sample::wall));
}

// The instructions each child run counted (the arguments of each, after the program's own
// name), all run at once; none for a run that failed, and all none when there is no valgrind.
inline std::vector<std::optional<double>> countInstructions(const std::vector<QStringList> &runs)
{
    std::vector<std::optional<double>> counts(runs.size());
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    QTemporaryDir dir;
    if (valgrind.isEmpty() || !dir.isValid())
        return counts;
    std::vector<std::unique_ptr<QProcess>> children;
    for (size_t i = 0; i < runs.size(); ++i) {
        auto child = std::make_unique<QProcess>();
        child->setStandardOutputFile(QProcess::nullDevice());
        child->setStandardErrorFile(QProcess::nullDevice());
        child->start(valgrind, QStringList{QStringLiteral("--tool=callgrind"),
                                           QStringLiteral("--collect-atstart=no"),
                                           QStringLiteral("--callgrind-out-file=") +
                                               dir.filePath(QStringLiteral("run%1.out").arg(i)),
                                           QCoreApplication::applicationFilePath()} +
                                   runs[i]);
        children.push_back(std::move(child));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess &child = *children[i];
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            continue;
        QFile out(dir.filePath(QStringLiteral("run%1.out").arg(i)));
        if (!out.open(QIODevice::ReadOnly))
            continue;
        // "summary: N" (or "totals: N"): the instructions collected, digits only.
        while (!out.atEnd()) {
            const QByteArray line = out.readLine().trimmed();
            for (const char *key : {"summary:", "totals:"}) {
                if (!line.startsWith(key))
                    continue;
                bool ok = false;
                const qulonglong n =
                    line.mid(qsizetype(std::strlen(key))).trimmed().toULongLong(&ok);
                if (ok)
                    counts[i] = double(n);
            }
        }
    }
    return counts;
}

// The rows "instructions per posting / bare sqlite3 posting, <shape> (aim: 1.5 or less) R", each
// shape's two sides counted by a child run of their own: the benchmark's arguments, then
// "--count SIDE SHAPE". The children post countedPairs times each side.
inline void printInstructionRatios(const QStringList &arguments, int countedPairs,
                                   const std::vector<std::string> &shapes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty()) {
        std::printf("valgrind not found: no instruction ratios\n");
        return;
    }
    std::vector<QStringList> runs;
    for (size_t s = 0; s < shapes.size(); ++s)
        for (const char *side : {"posting", "bare"})
            runs.push_back(arguments + QStringList{QStringLiteral("--count"),
                                                   QString::fromLatin1(side), QString::number(s)});
    const std::vector<std::optional<double>> counts = countInstructions(runs);
    for (size_t s = 0; s < shapes.size(); ++s) {
        const std::optional<double> posting = counts[2 * s], bare = counts[2 * s + 1];
        if (!posting || !bare || *bare <= 0) {
            std::printf("instructions of %s: the run under callgrind failed\n", shapes[s].c_str());
            continue;
        }
        std::printf("  %-40s %8.3f M instructions per posting, bare %8.3f M\n", shapes[s].c_str(),
                    *posting / countedPairs / 1e6, *bare / countedPairs / 1e6);
        printAim("instructions per posting / bare sqlite3 posting, " + shapes[s], 1.5, true,
                 *posting / *bare);
    }
}

} // namespace desk::bench
