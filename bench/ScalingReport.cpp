#include "ScalingReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kLinearLimit = 12.0;
constexpr int kRepetitions = 5;
const char* const kFastest = "min";

class ScalingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest;
            if ((run.run_type != Run::RT_Iteration && !fastest) || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const long size = std::stol(run.run_name.args.empty() ? "0" : run.run_name.args);
            // Other processes only ever add time: the fastest repetition is
            // the one closest to what the code itself costs. CPU time, since
            // on a shared machine wall time also counts other processes'
            // turns, unless the benchmark asked for wall time (work on other threads).
            const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const auto [at, fresh] = m_times[name].try_emplace(size, time);
            if (!fresh) at->second = std::min(at->second, time);
        }
    }

    int PrintScaling() const
    {
        int failures = 0;
        std::printf("\nScaling (time for 10x the size, linear limit %.0fx):\n", kLinearLimit);
        for (const auto& [name, bySize] : m_times) {
            for (const auto& [size, time] : bySize) {
                const auto bigger = bySize.find(size * 10);
                if (bigger == bySize.end()) continue;
                const double ratio = bigger->second / time;
                const bool ok = ratio <= kLinearLimit;
                failures += ok ? 0 : 1;
                std::printf("  %-32s %8ld -> %9ld: %5.2fx %s\n", name.c_str(), size, size * 10, ratio,
                            ok ? "OK" : "TOO SLOW");
            }
        }
        return failures;
    }

private:
    std::map<std::string, std::map<long, double>> m_times;
};

} // namespace

void RepeatForScaling(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(kRepetitions)->DisplayAggregatesOnly()->ComputeStatistics(
        kFastest, [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); });
}

int RunBenchmarksWithScalingReport(int argc, char** argv)
{
    // Repetitions of all sizes run shuffled, so that a busy spell of the
    // machine does not land on one size only. The command line may say otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    ScalingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.PrintScaling() == 0 ? 0 : 1;
}
