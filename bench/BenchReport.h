#pragma once

// A console reporter that also keeps each benchmark's counters, so that a
// benchmark binary can print ratios between benchmarks measured in the same
// run once they have all finished.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that logs and redirected output stay plain.
    KeepingReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, the median stands for the benchmark; without, the run itself.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            Kept& kept = kept_[run.run_name.str()];
            if (kept.fromMedian && !median)
                continue;
            kept.fromMedian = median;
            kept.counters.clear();
            for (const auto& [name, counter] : run.counters)
                kept.counters[name] = counter.value;
        }
    }

    // The counter `name` of benchmark `benchmark` (as printed, without aggregate suffix).
    [[nodiscard]] std::optional<double> counter(const std::string& benchmark,
                                                const std::string& name) const
    {
        const auto b = kept_.find(benchmark);
        if (b == kept_.end())
            return std::nullopt;
        const auto c = b->second.counters.find(name);
        if (c == b->second.counters.end())
            return std::nullopt;
        return c->second;
    }

private:
    struct Kept {
        bool fromMedian = false;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Kept> kept_;
};

// main() of a benchmark binary: runs the benchmarks, then `summary` with
// what they measured.
template <class Summary>
int RunBenchmarks(int argc, char** argv, Summary summary)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}
