// Core model costs that must grow linearly with the number of atoms.
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"

#include <benchmark/benchmark.h>


namespace {

// Steady state: the first round only brings the process's memory up to size.
template <class Work>
void Measure(benchmark::State& state, Work work)
{
    work();
    for (auto _ : state) work();
}

// Each round builds a fresh model and destroys it, so the measured time includes freeing the
// atoms.
void BM_AppendAtoms(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const RAtom atom = RAtom::Create(6, 1.0, 2.0, 3.0);
    Measure(state, [&] {
        TMainModel model;
        // One atom is copied n times with Add, so the time is all growth of the array.
        for (int i = 0; i < n; ++i) model.m_Atoms.Add(atom);
        benchmark::DoNotOptimize(model.m_Atoms.GetCount());
    });
}

void BM_SerializeDeserialize(benchmark::State& state)
{
    const TMainModel model = ScatteredWaters(static_cast<int>(state.range(0)));
    Measure(state, [&] {
        // A fresh byte group in every round, so the time covers a full serialization and then a
        // full read back into a new model.
        TGroup<uint8_t> bytes;
        model.Serialize(bytes);
        TMainModel copy;
        // The read position starts at the first byte of the group.
        int pos = 0;
        copy.Deserialize(bytes, pos);
        benchmark::DoNotOptimize(copy.GetAtomCount());
    });
}

// One minimum-image distance per atom in a strongly tilted cell.
void BM_MinimumImage(benchmark::State& state)
{
    const TMainModel model = ScatteredWaters(static_cast<int>(state.range(0)));
    TCell cell;
    // Lengths of 30 with angles 60, 60 and 30 make a strongly tilted cell.
    cell.SetLengthAngles(30, 30, 30, 60, 60, 30);
    const RVector3 probe{1, 2, 3};
    for (auto _ : state) {
        double sum = 0.0;
        // The sum keeps every distance in use, so none of the calls can be left out.
        for (const RAtom& atom : model.m_Atoms) sum += cell.GetDistancePBC(probe, atom.GetPosition());
        benchmark::DoNotOptimize(sum);
    }
}

// The two sizes are ten times apart, so each benchmark gives one ratio. Without RepeatForScaling,
// the plain iteration runs feed the report.
constexpr int64_t kSmall = 100'000, kLarge = 1'000'000;
BENCHMARK(BM_AppendAtoms)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeDeserialize)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimumImage)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    return RunBenchmarksWithScalingReport(argc, argv);
}
