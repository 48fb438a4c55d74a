// Trajectories: switching the frame shown in a model of 1e5 and 1e6 atoms
// (positions only; linear scaling expected), and, for
// bench/compare_mdanalysis_traj.sh, whole reads of XTC and GRO files:
//   bench_traj --read FILE          read every frame, print frames and seconds
//   bench_traj --scan FILE          pass over every frame of an XTC file, keeping none
//   bench_traj --xtc-to-gro XTC GRO write the frames of XTC as an animated GRO file
//   bench_traj --idle               the program's base memory, nothing read
#include "ApplicationHeap.h"
#include "ScalingReport.h"
#include "animation/AnimationExport.h"
#include "animation/AnimationModel.h"
#include "animation/TrajReaders.h"
#include "model/AtomParam.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

TAnimationModel Trajectory(int atoms, int frames)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0.f, 100.f);
    TTraj traj;
    for (int f = 0; f < frames; ++f) {
        std::vector<RVector3f> xyz(static_cast<size_t>(atoms));
        for (RVector3f& p : xyz) p = {u(rng), u(rng), u(rng)};
        traj.AddFrame(std::move(xyz), TCell(), f, f);
    }
    TMainModel topology;
    topology.m_Atoms.Reserve(atoms);
    for (int i = 0; i < atoms; ++i) topology.m_Atoms.Add(RAtom::Create(i % 3 == 0 ? 8 : 1));
    TAnimationModel anim;
    anim.SetTrajectory("Gromacs", topology, std::move(traj), std::vector<std::string>(static_cast<size_t>(frames)));
    return anim;
}

void BM_FrameSwitch(benchmark::State& state)
{
    TAnimationModel anim = Trajectory(static_cast<int>(state.range(0)), 2);
    TMainModel shown = anim.m_Topology;
    bool zoom = false;
    int frame = 0;
    for (auto _ : state) {
        frame = 1 - frame;
        anim.UpdateFrameAndLoad(1 - frame, frame, shown, zoom, false);
        benchmark::DoNotOptimize(shown.m_Atoms[0].GetPosition().x);
    }
}
BENCHMARK(BM_FrameSwitch)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Apply(RepeatForScaling);

int Read(const char* file)
{
    const auto start = std::chrono::steady_clock::now();
    TTraj traj;
    const RTrajReadEnd end = ReadTrajectory(file, traj);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!end.Ok()) {
        std::fprintf(stderr, "%s\n", end.error.c_str());
        return 1;
    }
    std::printf("%d frames of %d atoms in %.3f s; positions %.1f MB\n", traj.GetNframe(), traj.AtomCount(), seconds,
                traj.PositionBytes() / 1048576.0);
    return 0;
}

int Scan(const char* file)
{
    const auto start = std::chrono::steady_clock::now();
    int frames = 0, atoms = 0;
    const RTrajReadEnd end = ScanXtc(file, [&](const RScannedFrame& frame) {
        ++frames;
        atoms = static_cast<int>(frame.positions.size());
        return true;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!end.Ok()) return 1;
    std::printf("%d frames of %d atoms in %.3f s, none kept\n", frames, atoms, seconds);
    return 0;
}

int XtcToGro(const char* xtc, const char* gro)
{
    TTraj traj;
    const RTrajReadEnd end = ReadXtc(xtc, traj);
    if (!end.Ok()) return 1;
    TMainModel topology;
    for (int i = 0; i < traj.AtomCount(); ++i) {
        RAtom atom = RAtom::Create(i % 3 == 0 ? 8 : 1);
        atom.m_name = i % 3 == 0 ? "OW" : "HW";
        atom.m_residue = "SOL";
        atom.m_residueSeq = i / 3 + 1;
        topology.m_Atoms.Add(std::move(atom));
    }
    TAnimationModel anim;
    anim.SetTrajectory("Gromacs", topology, std::move(traj), {});
    std::string error;
    if (SaveAllFrames(gro, anim, topology, error)) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return Read(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--scan") == 0) return Scan(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--xtc-to-gro") == 0) return XtcToGro(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) return 0;
    // Frames are switched in the window, which always runs on this heap; the
    // read modes above keep the plain heap their comparisons were made with.
    UseTheApplicationsHeap(argv);
    return RunBenchmarksWithScalingReport(argc, argv);
}
