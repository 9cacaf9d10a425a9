#pragma once

// Runs the registered benchmarks with the usual console output, remembers each one's time per
// iteration, and prints the ratios a benchmark file asks for: ours against the outside reference
// on the same input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const std::string &name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

// main() for a benchmark file: runs everything, then prints "label: ratio" for each pair
// (ours, reference) of benchmark names.
inline int runWithRatios(int argc, char **argv,
                         const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> &ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[label, pair] : ratios) {
        const double ours = reporter.time(pair.first);
        const double reference = reporter.time(pair.second);
        if (ours > 0 && reference > 0)
            std::printf("%s: %.2f\n", label.c_str(), ours / reference);
    }
    benchmark::Shutdown();
    return 0;
}
