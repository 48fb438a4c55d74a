// Reading P 1 CIF files and expanding an asymmetric unit must grow linearly
// with the atom count. Extra modes serve bench/compare_ase_cif.sh:
//   bench_crystal --write-cif <file> <atoms>   a periodic water box as a P 1 CIF
//   bench_crystal --read-cif <file>            read and expand it, as opening does
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "crystal/CrystalMaker.h"
#include "fileio/Cif.h"
#include "model/AtomParam.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool WriteCif(const std::string& path, int atoms) { return TCIF::SaveCIF(path, WaterBox(atoms, true)); }

TMainModel ReadCif(const std::string& path)
{
    TMainModel model;
    TCIF::ReadCIFNoExpand(path, model);
    return model;
}

std::string CifFile(int atoms)
{
    static const fs::path dir = fs::temp_directory_path() / ("zelvane_bench_cif_" + std::to_string(getpid()));
    static const struct RCleanup {
        ~RCleanup()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    fs::create_directories(dir);
    const std::string path = (dir / ("box" + std::to_string(atoms) + ".cif")).string();
    if (!fs::exists(path) && !WriteCif(path, atoms)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return path;
}

// Random general positions in P m -3 m (48 operations), the cell grown with
// the count so that the density stays that of a liquid.
TCrystal AsymmetricUnit(int atoms)
{
    TCrystal cryst;
    const double a = std::cbrt(atoms * 10.0);
    cryst.SetConstants(a, a, a, 90, 90, 90);
    cryst.SetSpaceGroup(221, 1);
    cryst.m_bDeleteBoundary = true;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> half(0.02, 0.48);
    for (int i = 0; i < atoms / 48; ++i) {
        RAtom atom;
        atom.m_iParam = 6;
        atom.SetPosition({half(rng), half(rng), half(rng)});
        cryst.m_FracAsym.Add(atom);
    }
    return cryst;
}

void BM_ReadCif(benchmark::State& state)
{
    const std::string path = CifFile(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadCif(path).GetAtomCount());
}

void BM_ExpandAsymmetricUnit(benchmark::State& state)
{
    const TCrystal unit = AsymmetricUnit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TCrystal cryst = unit;
        TCrystalMaker::Execute(cryst);
        benchmark::DoNotOptimize(cryst.m_CartSymm.GetCount());
    }
}

BENCHMARK(BM_ReadCif)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);
BENCHMARK(BM_ExpandAsymmetricUnit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);

int ReadAndReport(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const TMainModel model = ReadCif(path);
    std::printf("%d atoms: %.3f s\n", model.GetAtomCount(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return model.GetAtomCount() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--write-cif") return WriteCif(args[1], std::stoi(args[2])) ? 0 : 1;
    if (args.size() == 2 && args[0] == "--read-cif") return ReadAndReport(args[1]);
    return RunBenchmarksWithScalingReport(argc, argv);
}
