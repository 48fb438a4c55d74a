/*
 * Writes and reads LAMMPS job folders. WriteLammpsJobFiles stores the structure as a LAMMPS data
 * file, the input built by TLammpsParam, the configuration "lmp_conf.sh" and a bash script.
 * ReadLammpsJobResults turns the log and the final data back into the model. The script reads
 * LMP_BIN and NUM_PROC from the configuration. Its hard-coded names lmp.in, lmp.log and
 * lmp_final.data have to match the kLammpsJob file names used by the writer and the reader.
 */
#include "solvers/LammpsJob.h"
#include "fileio/LammpsData.h"
#include "fileio/ModelFile.h"
#include "jobs/JobScript.h"
#include "jobs/ProgramPath.h"
#include "jobs/ShellQuote.h"
#include "model/AtomicFile.h"
#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/LammpsLog.h"
#include "solvers/LammpsParam.h"
#include "solvers/SolverJobScript.h"
#include "solvers/MopacJob.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The script checks for this file and sources it, and WriteLammpsJobFiles writes it under the same
// name.
constexpr const char* kConfName = "lmp_conf.sh";

} // namespace

std::string LammpsJobScript()
{
    std::vector<std::string> lines = GetRemoteScriptHeader(EJobType::JobTypeRun);
    lines.push_back("#ZV_SCRIPT_BODY");
    const std::vector<std::string> folder = JobFolderLines(kConfName);
    lines.insert(lines.end(), folder.begin(), folder.end());
    // The script exits with status 1 and a message when the configuration is missing, LMP_BIN
    // cannot be found, or the log lacks "Total wall time". .STATUS becomes RUN before the run and
    // END only after that check passes. The old outputs are removed first so a previous log cannot
    // pass the check. When NUM_PROC is above 1, the run goes through mpirun.
    lines.insert(lines.end(), {
        "echo \"Start LAMMPS job\"",
        "echo \"Set user-defined variables\"",
        "# Insert commands here",
        "# Do not modify the followings",
        "echo \"Set internal variables\"",
        std::string("if [ ! -f ") + kConfName + " ]; then echo \"config file was not found.\"; exit 1; fi",
        std::string("source \"${PWD}/") + kConfName + "\" || exit 1",
        "echo \"Check environment\"",
        "if ! command -v \"$LMP_BIN\" > /dev/null 2>&1; then echo \"$LMP_BIN was not found.\"; exit 1; fi",
        "echo RUN > .STATUS",
        "echo \"Prepare files\"",
        "rm -f lmp.log lmp.dump lmp_final.data",
        "echo \"Run LAMMPS\"",
        // Open MPI refuses to start as root unless told twice.
        "export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMP_NUM_THREADS=1",
        "if [ \"$NUM_PROC\" -gt 1 ]; then",
        "  mpirun -n \"$NUM_PROC\" \"$LMP_BIN\" -in lmp.in -log lmp.log -screen none 2> lmp.stderr",
        "else",
        "  \"$LMP_BIN\" -in lmp.in -log lmp.log -screen none 2> lmp.stderr",
        "fi",
        "if ! grep -q \"Total wall time\" lmp.log 2> /dev/null; then echo \"LAMMPS did not end normally.\"; exit 1; fi",
        "echo END > .STATUS",
        "echo \"End LAMMPS Job\"",
    });
    std::string text;
    // Every line, the last one included, ends with a newline.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string LammpsJobConf(const std::string& program, int nProc, bool inProject)
{
    // nProc below 1 is written as 1, so the script's -gt test always sees a positive integer. For
    // example, nProc 0 in a project gives USE_PROJ=True and NUM_PROC=1.
    return "USE_PROJ=" + std::string(inProject ? "True" : "False") + "\nEXTENDSIM=False\nLMP_BIN=" +
           ShellQuote(program) + "\nNUM_PROC=" + std::to_string(nProc < 1 ? 1 : nProc) + "\n";
}

bool WriteLammpsJobFiles(const std::string& folder, const TMainModel& model, const TLammpsParam& param, int nProc,
                         bool inProject, RSaveProjResult& files)
{
    const std::optional<std::vector<std::string>> input = param.GetInput(model);
    // When no input can be built, nothing is written to the folder.
    if (!input) return false;
    std::string text;
    for (const std::string& line : *input) text += line + "\n";
    const fs::path dir(folder);
    if (!SaveJobInputStructure(folder, model)) return false;
    if (!param.SaveChild((dir / ("used." + param.FileTag())).string())) return false;
    std::string program = TProgramPath::GetLAMMPS();
    // With no configured path, the bare name "lmp" is written and is looked up on the PATH when
    // the job runs.
    if (program.empty()) program = "lmp";
    return WriteSolverJobFiles(folder,
                               {{kLammpsJobData, TLammpsData::Text(model)},
                                {kLammpsJobInput, text},
                                {kConfName, LammpsJobConf(program, nProc, inProject)},
                                {kJobScriptName, LammpsJobScript()}},
                               kLammpsJobData, kLammpsJobLog, kLammpsJobFinalData, files);
}

std::optional<RProjJob> GenerateLammpsProjJob(TProj& proj, const TMainModel& model, const TLammpsParam& param,
                                              const RSpotJobSetting& setting)
{
    // An empty structure is rejected before any job or folder is created.
    if (model.GetAtomCount() == 0) {
        ShowMessage("ERROR: The structure has no atoms for a LAMMPS job.", EMsgType::Error);
        return std::nullopt;
    }
    // The job is labelled with the TASK value of the set.
    return CreateProjJob(proj, ERemoteSolver::SOLVER_LAMMPS, param.GetValStr("TASK"), setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             return WriteLammpsJobFiles(folder, model, param, setting.m_nProc, true, files);
                         });
}

bool ReadLammpsJobResults(const std::string& folder, TMainModel& model)
{
    const fs::path dir(folder);
    RLammpsLog log;
    std::string error;
    // The log must be readable. The reader's own error text is shown when it is not.
    if (!ReadLammpsLog((dir / kLammpsJobLog).string(), log, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    TMainModel read;
    std::error_code ec;
    const std::string final = (dir / kLammpsJobFinalData).string();
    const bool hasFinal = fs::is_regular_file(final, ec);
    // Uses the final data when the run wrote one, otherwise the data file the job started from.
    const std::string structure = hasFinal ? final : (dir / kLammpsJobData).string();
    if (!TLammpsData::Read(structure, read, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    RCalcResult result;
    result.program = "lammps";
    result.normalTermination = log.bCompleted;
    result.thermo = log.FinalValues();
    result.thermoEnergyUnit = log.EnergyUnit();
    // Bonds are connected only when the data file held none.
    if (read.GetBondCount() == 0) read.ConnectBondsAll();
    read.SetFilePath(structure);
    read.m_pCalcResult = std::make_shared<RCalcResult>(std::move(result));
    // The model is replaced only after every read succeeds. On any failure it stays as it was.
    model = std::move(read);
    return true;
}
