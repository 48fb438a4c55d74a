// Whole-model bond perception must grow linearly with the number of atoms.
// Two extra modes serve bench/compare_obabel_bonds.sh:
//   bench_connect --write-xyz <file> <atoms>   writes a water box as XYZ
//   bench_connect --perceive-xyz <file>        reads it and perceives its bonds
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "fileio/Xyz.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Steady state: the first round only brings the process's memory up to size.
template <class Work>
void Measure(benchmark::State& state, Work work)
{
    // The loop runs the same whole-model bond perception in every timed round, on the same model.
    work();
    for (auto _ : state) work();
}

// Builds one water box of state.range(0) atoms and times bond perception over all of it. The
// periodic flag is passed straight to WaterBox.
void ConnectWaterBox(benchmark::State& state, bool periodic)
{
    // The box is built outside Measure, so building it is never part of the measured time.
    TMainModel model = WaterBox(static_cast<int>(state.range(0)), periodic);
    Measure(state, [&] {
        // The empty argument matches the call in PerceiveXyz, so the benchmark and the XYZ mode
        // time the same work.
        model.ConnectBondsAll({});
        benchmark::DoNotOptimize(model.GetBondCount());
    });
    // Checked once, on the model the last round left. For example, 30,000 atoms are 10,000 waters
    // and must give 20,000 bonds. A run marked with SkipWithError is left out of the scaling
    // report, because ScalingReporter skips runs with error_occurred.
    if (model.GetBondCount() != model.GetAtomCount() / 3 * 2) state.SkipWithError("not two O-H bonds per water");
}

void BM_ConnectWaterBox(benchmark::State& state) { ConnectWaterBox(state, false); }
void BM_ConnectWaterBoxPeriodic(benchmark::State& state) { ConnectWaterBox(state, true); }

void WaterBoxSizes(benchmark::internal::Benchmark* benchmark)
{
    // Each size is ten times the one before, so PrintScaling compares 10^4 with 10^5 and 10^5 with
    // 10^6.
    benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    // Adds the five repetitions and the "min" aggregate that the scaling report reads.
    RepeatForScaling(benchmark);
}

BENCHMARK(BM_ConnectWaterBox)->Apply(WaterBoxSizes);
BENCHMARK(BM_ConnectWaterBoxPeriodic)->Apply(WaterBoxSizes);

// Writes XYZ text: a count line, a title line, then one element and three coordinates with five
// decimals for each atom. The return value is the process exit code.
int WriteWaterBoxXyz(const std::string& path, int atoms)
{
    const TMainModel model = WaterBox(atoms, false);
    std::ofstream out(path);
    out << model.GetAtomCount() << "\nwater box\n";
    for (const RAtom& a : model.m_Atoms)
        out << a.GetElement() << ' ' << FormatFixed(a.GetPosition().x, 5) << ' ' << FormatFixed(a.GetPosition().y, 5)
            << ' ' << FormatFixed(a.GetPosition().z, 5) << '\n';
    return out.good() ? 0 : 1;
}

// Times reading and perceiving separately with a steady clock, and prints both times. It returns 1
// only when reading fails.
int PerceiveXyz(const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    const auto start = Clock::now();
    TMainModel model;
    if (!TXYZ::ReadXYZ(path, model)) return 1;
    const double read = seconds(start);
    const auto perceiving = Clock::now();
    model.ConnectBondsAll({});
    std::printf("%d atoms, %d bonds: read %.3f s, perceived %.3f s\n", model.GetAtomCount(), model.GetBondCount(), read,
                seconds(perceiving));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    // The atom parameters are loaded before any model is built or read.
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A mode is chosen only by an exact argument count and flag. Anything else, including
    // benchmark flags, goes to the benchmark runner. std::stoi throws on a count that is not a
    // number.
    if (args.size() == 3 && args[0] == "--write-xyz") return WriteWaterBoxXyz(args[1], std::stoi(args[2]));
    if (args.size() == 2 && args[0] == "--perceive-xyz") return PerceiveXyz(args[1]);
    // Returns 1 when any tenfold step of size costs more than twelve times the time.
    return RunBenchmarksWithScalingReport(argc, argv);
}
