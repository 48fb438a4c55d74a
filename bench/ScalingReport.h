#pragma once
#include <benchmark/benchmark.h>

// Runs the registered benchmarks and prints, for every benchmark run at two
// sizes ten times apart, the time ratio against the linear limit (12x):
// CPU time, or wall time for benchmarks that use it. Runs are interleaved;
// of repeated runs the fastest counts. Returns non-zero when a ratio exceeds
// the limit.
int RunBenchmarksWithScalingReport(int argc, char** argv);

// Repeats a benchmark for the report and shows the repetitions' statistics,
// the fastest among them.
void RepeatForScaling(benchmark::internal::Benchmark* benchmark);
