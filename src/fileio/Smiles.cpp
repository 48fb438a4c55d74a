#include "fileio/Smiles.h"
#include "fileio/Xyz.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"

#include "fileio/SmilesPlugin.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace {

constexpr int kProgramTimeoutMs = 120000;

// The module sits under the program's prefix: <prefix>/lib/zelvane/.
std::filesystem::path SmilesPluginPath()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return program.parent_path().parent_path() / "lib" / "zelvane" / kSmilesPluginFile;
}

TSmilesToXyz LoadSmilesPlugin(std::string& error)
{
    static std::once_flag once;
    static TSmilesToXyz entry = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = SmilesPluginPath().string();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) entry = reinterpret_cast<TSmilesToXyz>(dlsym(module, kSmilesPluginEntry));
        if (entry) return;
        const char* why = dlerror();
        failure = "The Open Babel library could not be loaded (" + path + ")" + (why ? std::string(": ") + why : "");
    });
    error = failure;
    return entry;
}

bool XyzWithLibrary(const std::string& smiles, std::string& xyz, std::string& error)
{
    const TSmilesToXyz toXyz = LoadSmilesPlugin(error);
    return toXyz && toXyz(smiles.c_str(), &xyz, &error);
}

bool XyzWithProgram(const std::string& smiles, std::string& xyz, std::string& error)
{
    const std::string program = TProgramPath::GetOpenBabel();
    RProcessOutput output;
    int exitCode = -1;
    // The SMILES string is one argument, never seen by a shell.
    const ERunProcess run =
        RunProcessCapture({program, "-:" + smiles, "--gen3d", "-oxyz"}, kProgramTimeoutMs, output, exitCode);
    if (run != RUNPROCESS_FINISHED || exitCode != 0 || output.out.empty()) {
        error = program + " did not build the structure";
        if (!output.err.empty()) error += ": " + output.err;
        return false;
    }
    xyz = output.out;
    return true;
}

// Both builders hand over XYZ text, read like any XYZ file (bonds included).
bool ReadBuiltXyz(const std::string& xyz, TMainModel& model, std::string& error)
{
    const std::string file = TEnv::GetTmpPath() + "smiles.xyz";
    if (!WriteFileAtomically(file, xyz)) {
        error = "Failed to write " + file;
        return false;
    }
    TMainModel built;
    const bool ok = TXYZ::ImportOne(file, built);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!ok || built.GetAtomCount() == 0) {
        error = "The builder returned no atoms.";
        return false;
    }
    built.SetFilePath(""); // the scratch file is no working folder
    model.Assign(built);
    return true;
}

} // namespace

bool ReadSMILES(const std::string& smiles, ESmilesBuilder builder, TMainModel& model, std::string& error)
{
    std::string xyz;
    const bool built = builder == ESmilesBuilder::Library ? XyzWithLibrary(smiles, xyz, error)
                                                          : XyzWithProgram(smiles, xyz, error);
    if (!built || !ReadBuiltXyz(xyz, model, error)) return false;
    model.m_sample = smiles;
    model.SetAsModified();
    return true;
}
