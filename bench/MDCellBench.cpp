// A water box of 33,334 SPC/E molecules (10^5 atoms) built through the cell
// builder with the real Packmol. Packmol runs through a wrapper that records
// its own wall time, so the program's share (inputs, reading the output,
// assembly) is the rest; it must stay under 10% of the whole.
#include "jobs/ProgramPath.h"
#include "jobs/LinuxEnv.h"
#include "mdbuild/MDCellBuilder.h"
#include "model/Allocator.h"
#include "model/AtomParam.h"
#include "model/Message.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    // Only the reuse half of the application's heap setup is done here: there is no
    // RestartWithHugePageHeap.
    KeepFreedMemoryForReuse();
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    TMessage::SetMode(EMsgMode::Silent);
    // The molecule count is the optional first argument. atoll gives 0 for text that is not a
    // number.
    const long long molecules = argc > 1 ? std::atoll(argv[1]) : 33334;
    const std::string packmol = TLinuxEnv::Which("packmol");
    // Without packmol on the path there is nothing to measure, so the program stops with 1.
    if (packmol.empty()) {
        std::puts("packmol not found");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zelvane_mdcell_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wrapper = dir / "timed_packmol.sh";
    // The wrapper writes its start and end time into packmol.time in its working directory, and
    // exits with packmol's own return code.
    std::ofstream(wrapper) << "#!/bin/bash\nstart=$(date +%s.%N)\n" << TLinuxEnv::ShellQuote(packmol)
                           << " \"$@\"\nrc=$?\nend=$(date +%s.%N)\necho \"$start $end\" > packmol.time\nexit $rc\n";
    // owner_all includes execute permission, which the wrapper needs to be run.
    fs::permissions(wrapper, fs::perms::owner_all);
    RProgramPathSettings paths;
    paths.m_packmol = wrapper.string();
    // From here on the cell builder runs the wrapper instead of packmol itself.
    TProgramPath::Init(paths, "");

    // Liquid water density: 29.9 Å3 per molecule.
    RMDCellBuilderConfig config;
    // The cube root of the volume in Å³, divided by ten for nm, plus 0.2 nm. For example, 33,334 ×
    // 29.9 ≈ 996,700 Å³, whose cube root is about 99.9 Å; that gives 9.99 nm plus 0.2, so about
    // 10.19 nm.
    const double edgeNm = std::cbrt(static_cast<double>(molecules) * 29.9) / 10 + 0.2;
    config.strBoxA = config.strBoxB = config.strBoxC = std::to_string(edgeNm);
    RMDMol water;
    water.Name = "WATER";
    water.Nmol = std::to_string(molecules);
    config.MDmol = {water};
    TMainModel displayed;
    displayed.Init();
    // The builder's working folder lies next to this path, which is why packmol.time is read from
    // box.zvm_builder_tmp.
    displayed.SetFilePath((dir / "box.zvm").string());

    const auto start = std::chrono::steady_clock::now();
    const TMainModel built = TMDCellBuilderCore::GenerateSystem(config, displayed);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double packStart = 0, packEnd = 0;
    // If the file is missing, both times stay 0, so packmolTime is 0 and the check below fails.
    std::ifstream((dir / "box.zvm_builder_tmp" / "packmol.time")) >> packStart >> packEnd;
    const double packmolTime = packEnd - packStart;
    const double own = total - packmolTime;
    std::printf("molecules %lld, atoms %d, box %.3f nm\n", molecules, built.GetAtomCount(), edgeNm);
    std::printf("total %.2f s, packmol %.2f s, zelvane %.3f s, zelvane share %.2f%%\n", total, packmolTime, own,
                100 * own / total);
    // All three must hold. For example, a total of 20 s allows at most 2 s of the program's own
    // time.
    const bool ok = built.GetAtomCount() == 3 * molecules && packmolTime > 0 && own < 0.1 * total;
    std::puts(ok ? "OK: the program's own time is under 10% of the whole" : "FAILED");
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
