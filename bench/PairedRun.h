#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace desk::bench {

// CPU time of the calling thread and wall time, taken together.
struct Sample
{
    double cpu = 0;  // seconds
    double wall = 0; // seconds
};

class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_cpu = cpuNow();
        m_wall = std::chrono::steady_clock::now();
    }
    Sample elapsed() const
    {
        return {cpuNow() - m_cpu,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count()};
    }

private:
    static double cpuNow()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double m_cpu = 0;
    std::chrono::steady_clock::time_point m_wall;
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The times of two pieces of work measured in pairs.
struct PairTimes
{
    std::vector<Sample> measured;
    std::vector<Sample> baseline;

    static double medianOf(const std::vector<Sample> &samples, double Sample::*clock)
    {
        std::vector<double> values;
        for (const Sample &s : samples)
            values.push_back(s.*clock);
        return median(values);
    }
    double ratio(double Sample::*clock) const
    {
        const double base = medianOf(baseline, clock);
        return base > 0 ? medianOf(measured, clock) / base : 0;
    }
};

// Runs the measured work and its baseline in pairs, alternating which goes first, so that the load
// of a shared machine falls on both alike; prepare runs untimed right before each measured run
// (after the baseline, when that goes first, so the baseline cannot undo it). Each side
// reports its own times (a child process' CPU time is not the caller's). Medians keep one stall
// from deciding the figure.
inline PairTimes runSampledPairs(int pairs, const std::function<void()> &prepare,
                                 const std::function<Sample()> &measured,
                                 const std::function<Sample()> &baseline)
{
    PairTimes times;
    const auto measuredRun = [&] {
        if (prepare)
            prepare();
        times.measured.push_back(measured());
    };
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            measuredRun();
            times.baseline.push_back(baseline());
        } else {
            times.baseline.push_back(baseline());
            measuredRun();
        }
    }
    return times;
}

// The same for work done on the calling thread, timed around each call.
inline PairTimes runPairs(int pairs, const std::function<void()> &prepare,
                          const std::function<void()> &measured,
                          const std::function<void()> &baseline)
{
    const auto timed = [](const std::function<void()> &work) {
        return [&work] {
            Stopwatch watch;
            work();
            return watch.elapsed();
        };
    };
    return runSampledPairs(pairs, prepare, timed(measured), timed(baseline));
}

// One figure on a line of its own: "<figure> (aim: A or less) R".
inline void printAim(const std::string &figure, double aim, bool orLess, double ratio)
{
    std::printf("%s (aim: %g or %s) %.2f\n", figure.c_str(), aim, orLess ? "less" : "more", ratio);
    std::fflush(stdout);
}

inline void printTimes(const std::string &what, const std::vector<Sample> &samples)
{
    std::printf("  %-40s median %8.3f ms wall, %8.3f ms CPU (%zu runs)\n", what.c_str(),
                PairTimes::medianOf(samples, &Sample::wall) * 1e3,
                PairTimes::medianOf(samples, &Sample::cpu) * 1e3, samples.size());
}

} // namespace desk::bench
