/*
 * Builds and writes the files of a solver job folder: the configuration text, a bash script made
 * of a fixed skeleton around the solver's prepare and run lines, the input structure, and the
 * reading back of the output. Each writer or reader shows a message and returns false on failure.
 */
#include "solvers/SolverJobScript.h"
#include "jobs/JobScript.h"
#include "jobs/ShellQuote.h"
#include "fileio/ModelFile.h"
#include "jobs/WorkDirNode.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"

#include <filesystem>

std::vector<std::string> JobFolderLines(const std::string& conf)
{
    // The script's own folder is used when conf lies there; otherwise SLURM_SUBMIT_DIR, then
    // PBS_O_WORKDIR, then the current folder; a failed cd ends the script.
    return {"job_dir=\"$(dirname \"$0\")\"",
            "[ -f \"$job_dir/" + conf + "\" ] || job_dir=\"${SLURM_SUBMIT_DIR:-${PBS_O_WORKDIR:-$PWD}}\"",
            "cd \"$job_dir\" || exit 1"};
}

std::string SolverJobConf(const std::string& binary, const std::string& program, bool inProject, bool extend,
                          std::optional<int> nProc)
{
    // Example: "MOPAC_BIN", program P, true, false and 4 give the lines USE_PROJ=True,
    // EXTENDSIM=False, MOPAC_BIN= with P quoted, and NUM_PROC=4.
    std::string conf = "USE_PROJ=" + std::string(inProject ? "True" : "False") + "\nEXTENDSIM=" +
                       std::string(extend ? "True" : "False") + "\n" + binary + "=" + ShellQuote(program) + "\n";
    // A count below 1, as 0 or -3, is written as NUM_PROC=1.
    if (nProc) conf += "NUM_PROC=" + std::to_string(*nProc < 1 ? 1 : *nProc) + "\n";
    return conf;
}

std::string SolverJobScript(const RSolverJobScript& script)
{
    std::vector<std::string> lines = GetRemoteScriptHeader(EJobType::JobTypeRun);
    lines.push_back("#ZV_SCRIPT_BODY");
    // The folder lines come first so the later test and source of the relative conf run in the job
    // folder.
    const std::vector<std::string> folder = JobFolderLines(script.conf);
    lines.insert(lines.end(), folder.begin(), folder.end());
    lines.insert(lines.end(), {
        "echo \"Start " + script.title + " job\"",
        "echo \"Set user-defined variables\"",
        "# Insert commands here",
        "# Do not modify the followings",
        "echo \"Set internal variables\"",
        "if [ ! -f " + script.conf + " ]; then echo \"config file was not found.\"; exit 1; fi",
        "source \"${PWD}/" + script.conf + "\" || exit 1",
        "echo \"Check environment\"",
        "if ! command -v \"$" + script.binary + "\" > /dev/null 2>&1; then echo \"$" + script.binary +
            " was not found.\"; exit 1; fi",
        "echo RUN > .STATUS",
        "echo \"Prepare files\"",
    });
    lines.insert(lines.end(), script.prepare.begin(), script.prepare.end());
    lines.push_back("echo \"Run " + script.title + "\"");
    lines.insert(lines.end(), script.run.begin(), script.run.end());
    // END is written only when the script reaches its last lines.
    lines.insert(lines.end(), {"echo END > .STATUS", "echo \"End " + script.title + " Job\""});
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool WriteSolverJobFiles(const std::string& folder, const TJobFileTexts& texts, const std::string& inCoord,
                         const std::string& output, const std::string& outCoord, RSaveProjResult& files)
{
    for (const auto& [name, text] : texts)
        if (!WriteFileAtomically((std::filesystem::path(folder) / name).string(), text)) {
            ShowMessage("ERROR: Cannot write the job files into " + folder, EMsgType::Error);
            return false;
        }
    files.m_sJobScript = kJobScriptName;
    // The local and the remote script are both "run.sh".
    files.m_sRemoteScript = kJobScriptName;
    files.m_sJobInCoord = inCoord;
    files.m_sJobOutput = output;
    files.m_sJobOutCoord = outCoord;
    return true;
}

bool SaveJobInputStructure(const std::string& folder, const TMainModel& model)
{
    std::string error;
    if (SaveModelFile((std::filesystem::path(folder) / kJobInputStructure).string(), model, error)) return true;
    ShowMessage(error, EMsgType::Error);
    return false;
}

bool ReadJobOutput(const std::string& folder, const std::string& output, TJobOutputReader read, TMainModel& model)
{
    const std::string file = (std::filesystem::path(folder) / output).string();
    std::string error;
    // Read into a temporary, so model changes only when the read succeeds.
    TMainModel result;
    if (!read(file, result, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    result.SetFilePath(file);
    model = std::move(result);
    return true;
}
