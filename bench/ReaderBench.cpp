// Reading large PDB and SD files must grow linearly with their size. Extra
// modes serve bench/compare_obabel_readers.sh:
//   bench_readers --write-pdb <file> <atoms>     a water box with residues
//   bench_readers --write-sdf <file> <records>   records of 30 atoms
//   bench_readers --read-pdb <file>              read and perceive bonds, as opening does
//   bench_readers --read-sdf <file>              read every record
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "WaterBox.h"
#include "fileio/Mol.h"
#include "fileio/Pdb.h"
#include "fileio/Sdf.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The number of atoms in each SDF record; WriteSdf builds its molecule from a water box of this
// size.
constexpr int kRecordAtoms = 30;

// Gives each water the names OW, HW1 and HW2, and a residue number from i / 3 + 1. For example,
// atoms 3 to 5 form residue 2.
bool WritePdb(const std::string& path, int atoms)
{
    TMainModel model = WaterBox(atoms, false);
    model.m_sample = "water box";
    model.m_bPDB = true;
    const char* names[] = {"OW", "HW1", "HW2"};
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        model.m_Atoms[i].m_name = names[i % 3];
        model.m_Atoms[i].m_residue = "HOH";
        model.m_Atoms[i].m_residueSeq = i / 3 + 1;
    }
    return TPDB::SavePDB(path, model);
}

// The same small molecule moved along x from record to record.
bool WriteSdf(const std::string& path, int records)
{
    // Bonds are perceived once here, before copying, so every record is written from a molecule
    // that has them.
    TMainModel molecule = WaterBox(kRecordAtoms, false);
    molecule.ConnectBondsAll({});
    std::string text;
    for (int r = 0; r < records; ++r) {
        // A fresh copy for each record keeps the shifts from adding up. Record r is moved by 0.001
        // × r along x, so index 999 moves by 0.999.
        TMainModel record = molecule;
        record.m_sample = "record " + std::to_string(r + 1);
        for (RAtom& a : record.m_Atoms) a.Position().x += 0.001 * r;
        // Each record is its molfile text, then an "id" data item holding the record's number,
        // then the "$$$$" line that ends a record.
        text += MolFileText(record) + "> <id>\n" + std::to_string(r + 1) + "\n\n$$$$\n";
    }
    // The whole text is built in memory first and written in one call.
    return WriteFileAtomically(path, text);
}

// Reads the PDB file, then runs the PDB bond perception, which is the work the --read-pdb mode
// times.
TMainModel OpenPdb(const std::string& path)
{
    TMainModel model;
    TPDB::ReadPDB(path, model);
    model.ConnectBondsPDB({});
    return model;
}

TGroup<TMainModel> OpenSdf(const std::string& path)
{
    TGroup<TMainModel> models;
    RFrameAnimation animation;
    // Import also fills the animation, which is thrown away; only the models are returned.
    TSDF::Import(path, models, animation);
    return models;
}

// Generated files, one per kind and size, removed at exit.
class TBenchFiles {
public:
    // The error_code form of remove_all reports failure instead of throwing, so the destructor
    // cannot throw at exit.
    ~TBenchFiles()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Pdb(int atoms)
    {
        // The name holds the size, so each file is written once per process and then reused by
        // later runs of the same size.
        return Get("box" + std::to_string(atoms) + ".pdb", [&](auto& p) { return WritePdb(p, atoms); });
    }
    std::string Sdf(int records)
    {
        return Get("records" + std::to_string(records) + ".sdf", [&](auto& p) { return WriteSdf(p, records); });
    }

private:
    template <class Write>
    std::string Get(const std::string& name, Write write)
    {
        fs::create_directories(m_dir);
        const std::string path = (m_dir / name).string();
        // An existing file is reused. When writing fails, only a message is printed and the path
        // is still returned.
        if (!fs::exists(path) && !write(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return path;
    }
    // The process id in the folder name keeps runs at the same time apart.
    fs::path m_dir = fs::temp_directory_path() / ("zelvane_bench_" + std::to_string(getpid()));
};

// The static is created on first use. Its destructor runs at exit and removes the folder with
// every file in it.
TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

void BM_OpenPdb(benchmark::State& state)
{
    const std::string path = Files().Pdb(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OpenPdb(path).GetBondCount());
}

void BM_ReadSdf(benchmark::State& state)
{
    const std::string path = Files().Sdf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OpenSdf(path).GetCount());
}

// Sizes are ten times apart for the scaling report. With no RepeatForScaling, the iteration runs
// are what it reads.
BENCHMARK(BM_OpenPdb)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSdf)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

int ReadAndReport(const std::string& kind, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    // Any other kind reads SDF; main passes only --read-pdb or --read-sdf.
    if (kind == "--read-pdb") {
        const TMainModel model = OpenPdb(path);
        std::printf("%d atoms, %d bonds: %.3f s\n", model.GetAtomCount(), model.GetBondCount(), SecondsSince(start));
        return model.GetAtomCount() > 0 ? 0 : 1;
    }
    const TGroup<TMainModel> models = OpenSdf(path);
    std::printf("%d records: %.3f s\n", models.GetCount(), SecondsSince(start));
    // An empty result counts as a failure, exit code 1.
    return models.Empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    UseTheApplicationsHeap(argv);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--write-pdb") return WritePdb(args[1], std::stoi(args[2])) ? 0 : 1;
    if (args.size() == 3 && args[0] == "--write-sdf") return WriteSdf(args[1], std::stoi(args[2])) ? 0 : 1;
    // Both read modes share ReadAndReport, which picks the reader by the flag itself.
    if (args.size() == 2 && (args[0] == "--read-pdb" || args[0] == "--read-sdf"))
        return ReadAndReport(args[0], args[1]);
    return RunBenchmarksWithScalingReport(argc, argv);
}
