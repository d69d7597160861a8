#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace desk::bench {

// Keeps the time per iteration of each run and prints measured/baseline ratios at the end. CPU
// time by default: the machines are shared, and both sides run on the one thread. Wall time where
// both sides wait for the same disk (a commit), which CPU time would leave out.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    enum class Clock { Cpu, Wall };
    // Plain text: the output is often kept in a file.
    explicit RatioReporter(Clock clock = Clock::Cpu) : ConsoleReporter(OO_None), m_clock(clock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] =
                    m_clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
    }

    // Prints "label: ratio" for two benchmarks of the run, when both ran.
    void printRatio(const std::string &label, const std::string &measured,
                    const std::string &baseline) const
    {
        const auto m = m_times.find(measured);
        const auto b = m_times.find(baseline);
        if (m != m_times.end() && b != m_times.end() && b->second > 0)
            std::printf("  %-50s %6.2f\n", label.c_str(), m->second / b->second);
    }

private:
    Clock m_clock;
    std::map<std::string, double> m_times;
};

} // namespace desk::bench
