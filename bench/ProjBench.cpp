// Project files with many working folders: reading, saving, building the
// tree and the once-a-second reload check must grow linearly with the
// number of folders, and the check of an unchanged project stays far below
// its one-second tick. A project of 1e3 folders still fits in the
// processor's caches and one of 1e4 does not, which the ratio shows too;
// the ratio of 1e4 to 1e5 folders shows the growth beyond that step.
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Workflows of four steps, each step continuing the one before; every job
// has ended and fetched its log. (The depth stays fixed: the file indents
// every level, so a tree that deepens with its size grows faster than it.)
TProj BuildProject(int folders)
{
    constexpr int kSteps = 4;
    TProj proj;
    std::string previous;
    for (int k = 1; k <= folders; ++k) {
        const std::string dir = proj.GetWorkDirNew(ERemoteSolver::SOLVER_G16, "OPT", "work");
        proj.UpdateProj(dir, k % kSteps == 1 ? std::string() : previous, "OPT", ERemoteSolver::SOLVER_G16);
        previous = LastPathComponent(dir);
        TWorkDirNode* node = proj.GetWorkDirNode(previous);
        node->m_sJobName = "Exec1";
        node->m_sJobStatus = "end";
        node->m_sFetchStatus = "all";
        node->m_sJobOutput = "gau.log";
        node->AddRecvFile("gau.log", true);
    }
    proj.SetSpotJobSetting("Exec1", RSpotJobSetting{});
    return proj;
}

// One saved project per size, in a folder removed at exit.
class TProjFiles {
public:
    TProjFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "zelvane_projbench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_dir = pattern;
    }
    ~TProjFiles() { fs::remove_all(m_dir); }

    const std::string& File(int folders)
    {
        auto it = m_files.find(folders);
        if (it != m_files.end()) return it->second;
        const std::string file = ProjFileOf(m_dir.string(), "p" + std::to_string(folders));
        TProj proj = BuildProject(folders);
        if (!proj.SaveFileAs(file)) std::abort();
        return m_files.emplace(folders, file).first->second;
    }

private:
    fs::path m_dir;
    std::map<int, std::string> m_files;
};

TProjFiles& Files()
{
    static TProjFiles files;
    return files;
}

void BM_ProjBuildTree(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(BuildProject(static_cast<int>(state.range(0))).GetNumWorkDir());
}

void BM_ProjRead(benchmark::State& state)
{
    const std::string& file = Files().File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TProj proj;
        if (!proj.ReadFile(file)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(proj.GetNumWorkDir());
    }
}

void BM_ProjSave(benchmark::State& state)
{
    const std::string& file = Files().File(static_cast<int>(state.range(0)));
    TProj proj;
    proj.ReadFile(file);
    for (auto _ : state)
        if (!proj.SaveFile()) state.SkipWithError("save failed");
}

void BM_ProjReloadUnchanged(benchmark::State& state)
{
    const std::string& file = Files().File(static_cast<int>(state.range(0)));
    TProj proj;
    proj.ReadFile(file);
    for (auto _ : state)
        if (proj.ReloadFile() != EProjReload::Unchanged) state.SkipWithError("reload saw a change");
}

void BM_ProjStatusTexts(benchmark::State& state)
{
    const TProj proj = BuildProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(proj.GetStrWorkDirTree());
        benchmark::DoNotOptimize(proj.GetDictStatus());
        benchmark::DoNotOptimize(proj.GetStatusWhole());
    }
}

constexpr int64_t kSmall = 1'000, kLarge = 10'000, kHuge = 100'000;
BENCHMARK(BM_ProjBuildTree)->Arg(kSmall)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);
BENCHMARK(BM_ProjRead)->Arg(kSmall)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(RepeatForScaling);
BENCHMARK(BM_ProjSave)->Arg(kSmall)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(RepeatForScaling);
BENCHMARK(BM_ProjReloadUnchanged)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Arg(kHuge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(RepeatForScaling);
BENCHMARK(BM_ProjStatusTexts)->Arg(kSmall)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    return RunBenchmarksWithScalingReport(argc, argv);
}
