// A 100-atom periodic cell with its bonds repeated 10 x 10 x N times: 10^5
// atoms for N = 10, 10^6 for N = 100; the time must grow linearly.
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "model/AtomParam.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const TMainModel& Cell()
{
    static const TMainModel cell = [] {
        TMainModel m = WaterBox(100, true);
        m.ConnectBondsAll();
        return m;
    }();
    return cell;
}

void BM_Supercell(benchmark::State& state)
{
    const int nc = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TMainModel m = Cell();
        state.ResumeTiming();
        m.Supercell(10, 10, nc);
        benchmark::DoNotOptimize(m.GetBondCount());
        state.PauseTiming();
        m = TMainModel(); // freeing is not part of the supercell
        state.ResumeTiming();
    }
    state.counters["atoms"] = Cell().GetAtomCount() * 100.0 * nc;
    state.counters["bonds"] = Cell().GetBondCount() * 100.0 * nc;
}

BENCHMARK(BM_Supercell)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    return RunBenchmarksWithScalingReport(argc, argv);
}
