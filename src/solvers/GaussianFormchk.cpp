/*
 * Finds the formchk converter in the folder of the configured Gaussian executable, runs it on a
 * checkpoint file under a time limit, and returns the path of the formatted file it writes beside
 * the input, or an empty string with a message.
 */
#include "solvers/GaussianFormchk.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string RunFormChk(const std::string& chkFile, std::string& error)
{
    const std::string gaussian = TProgramPath::GetGaussian();
    std::error_code ec;
    const fs::path formchk = gaussian.empty() ? fs::path() : fs::path(gaussian).parent_path() / "formchk";
    if (gaussian.empty() || !fs::is_regular_file(formchk, ec)) {
        error = "formchk was not found: set the Gaussian program in the program settings to convert " + chkFile + ".";
        return "";
    }
    const std::string fch = fs::path(chkFile).replace_extension(".fch").string();
    RProcessOutput output;
    int exitCode = -1;
    // Arguments are passed as they are: no shell sees the file names.
    const ERunProcess run = RunProcessCapture({formchk.string(), chkFile, fch}, 600000, output, exitCode);
    // Success needs all three: the process finished, it exited with 0, and the .fch file exists;
    // any captured stderr is added to the message.
    if (run != RUNPROCESS_FINISHED || exitCode != 0 || !fs::is_regular_file(fch, ec)) {
        error = "ERROR: formchk failed on " + chkFile + (output.err.empty() ? "" : ":\n" + output.err);
        return "";
    }
    return fch;
}
