// Cost of an edit (undo snapshot file + change) and of undoing 50 of them,
// which must grow linearly with the number of atoms.
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "model/AtomParam.h"
#include "model/EditCommands.h"
#include "model/EditHistory.h"
#include "model/MainModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Answers every input box, alternating so that each edit changes something.
class Answers : public IUserInteraction {
public:
    EMsgResult ShowMessage(const RUserMessage& message) override { return message.defaultResult; }
    std::optional<std::string> AskValue(const std::string&, const std::string&, const std::string&) override
    {
        m_flip = !m_flip;
        return m_flip ? "1.0" : "0.9";
    }
    void ReportProgress(long long, long long, const std::string&) override {}

private:
    bool m_flip = false;
};

// Scattered waters with the marks on the first O-H.
TMainModel Waters(int n)
{
    TMainModel model = ScatteredWaters(n);
    model.SetSelectedAtom(0);
    model.SetSelectedAtom(1); // the hydrogen moves
    return model;
}

// A fresh history in a folder of its own, removed afterwards.
class Session {
public:
    explicit Session(int n) : model(Waters(n))
    {
        m_folder = fs::temp_directory_path() / ("zelvane_editbench_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        TEditHistory::Initialize(m_folder.string(), 0);
        TEditMenu::Attach(&model, {});
    }
    ~Session()
    {
        TEditMenu::Attach(nullptr, {});
        TEditHistory::Initialize("", 0);
        fs::remove_all(m_folder);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TMainModel model;

private:
    fs::path m_folder;
};

void Edit()
{
    if (!TEditMenu::SetLengthC()) std::abort();
}

// The stack is filled first: at a million atoms the measured rounds alone
// would not fill it.
void BM_EditWithSnapshot(benchmark::State& state)
{
    Session session(static_cast<int>(state.range(0)));
    for (int k = 0; k < TEditHistory::kMaxDepth; ++k) Edit();
    for (auto _ : state) Edit();
}

void BM_Undo50(benchmark::State& state)
{
    Session session(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < TEditHistory::kMaxDepth; ++k) Edit();
        state.ResumeTiming();
        for (int k = 0; k < TEditHistory::kMaxDepth; ++k)
            if (!TEditMenu::UndoC()) std::abort();
    }
}

// Measured on a full stack (50 files, the oldest dropped by every edit) at
// every size.
BENCHMARK(BM_EditWithSnapshot)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// 50 snapshots of a million atoms would take 15 GB of disk: stop at 10^5.
BENCHMARK(BM_Undo50)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The interactive target: one edit of 10^5 atoms, snapshot file included,
// with the stack already at its depth limit.
int CheckEditTarget()
{
    constexpr int kAtoms = 100'000, kRounds = 20;
    constexpr double kLimitMs = 100.0;
    Session session(kAtoms);
    for (int k = 0; k < TEditHistory::kMaxDepth; ++k) Edit();
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRounds; ++k) Edit();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      kRounds;
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kRounds;
    const bool ok = ms < kLimitMs;
    std::printf("\nOne edit of %d atoms with its snapshot file: %.1f ms (%.1f ms CPU; limit %.0f ms) %s\n", kAtoms,
                ms, cpuMs, kLimitMs, ok ? "OK" : "TOO SLOW");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    // Snapshots are written outside test mode only.
    TMessage::SetMode(EMsgMode::Interactive);
    Answers answers;
    TMessage::SetInteraction(&answers);
    const int scaling = RunBenchmarksWithScalingReport(argc, argv);
    const int target = CheckEditTarget();
    TMessage::SetInteraction(nullptr);
    return scaling != 0 ? scaling : target;
}
