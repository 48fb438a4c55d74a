/*
 * Converts the loaded topology to an Amber prmtop through ParmEd. WritePrmtop writes a GROMACS
 * .top next to the target and deletes any old target. It then writes a shell script that passes
 * both file names to a Python ParmEd snippet, runs the script in the target's folder with its
 * output sent to a log, and checks that the target now exists. The helper files take the target's
 * stem, e.g. out/sys.prmtop gives sys_parmed.top, sys_parmed.sh and sys_parmed.log in out.
 */
#include "mdbuild/GroTop.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Removes file and waits up to a second for it to be gone.
bool DeleteAndWait(const fs::path& file)
{
    std::error_code ec;
    fs::remove(file, ec);
    // Polls every 10 ms, at most 100 times. A file that is already missing passes at once.
    for (int i = 0; i < 100 && fs::exists(file, ec); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !fs::exists(file, ec);
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix)
{
    return file.parent_path() / (file.stem().string() + suffix);
}

} // namespace

bool TGroTop::WritePrmtop(const std::string& prmtopFileName) const
{
    // There is nothing to convert until a topology is loaded.
    if (!Loaded) return false;
    const fs::path prmtop = fs::absolute(prmtopFileName);
    const fs::path top = WithSuffix(prmtop, "_parmed.top");
    if (!WriteTop(top.string())) return false;
    // The old prmtop is removed first, so the existence check at the end can only pass for a newly
    // written file.
    if (!DeleteAndWait(prmtop)) {
        ShowMessage("ERROR: Cannot replace " + prmtop.string(), EMsgType::Error);
        return false;
    }
    // The names reach Python as arguments, so no file name becomes code.
    const std::string script = "#!/bin/sh\nset -v\n" +
                               TLinuxEnv::ShellQuote(TProgramPath::GetAbsolutePath(TProgramPath::GetPython())) +
                               " - " + TLinuxEnv::ShellQuote(top.filename().string()) + " " +
                               TLinuxEnv::ShellQuote(prmtop.filename().string()) +
                               " << 'EOF'\n"
                               "import sys\n"
                               "import parmed as pmd\n"
                               "gmx_tmp = pmd.load_file(sys.argv[1])\n"
                               "gmx_tmp.save(sys.argv[2], format='amber')\n"
                               "EOF\n";
    const fs::path scriptFile = WithSuffix(prmtop, "_parmed.sh");
    if (!WriteFileAtomically(scriptFile.string(), script)) {
        ShowMessage("ERROR: Failed to create a script file.", EMsgType::Error);
        return false;
    }
    int exitCode = -1;
    // The script uses bare file names, so it is run with the prmtop's folder as working directory.
    // All output goes to the _parmed.log named in the error message.
    const ERunProcess run = TLinuxEnv::ExecBashDir("sh " + TLinuxEnv::ShellQuote(scriptFile.filename().string()) +
                                                       " > " + TLinuxEnv::ShellQuote(WithSuffix(prmtop, "_parmed.log").filename().string()) + " 2>&1",
                                                   prmtop.parent_path().string(), true, 0, exitCode);
    std::error_code ec;
    // Success needs a finished run, exit code 0 and the prmtop present.
    if (run == RUNPROCESS_FINISHED && exitCode == 0 && fs::is_regular_file(prmtop, ec)) return true;
    ShowMessage("ERROR: ParmEd could not convert the topology. See " +
                    WithSuffix(prmtop, "_parmed.log").string() + " for more detail.",
                EMsgType::Error);
    return false;
}
