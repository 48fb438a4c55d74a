/*
 * Prepares NWChem jobs in a project folder and reads their results back. GenerateNWChemProjJob
 * picks the keyword set, derives a folder suffix from theory and task, and hands CreateProjJob a
 * writer. That writer, WriteNWChemJobFiles, saves the structure and the settings, then the input,
 * configuration and script texts built by NWChemInputText, NWChemJobConf and NWChemJobScript.
 * After the run, ReadNWChemJobResults feeds nw.out through the NWChem output reader into the
 * model.
 */
#include "solvers/NWChemJob.h"
#include "fileio/ModelFile.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/MopacJob.h"
#include "solvers/NWChemOutput.h"
#include "solvers/NWChemParam.h"
#include "solvers/SolverJobScript.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfName = "nw_conf.sh";

} // namespace

std::string NWChemJobScript()
{
    // nw.out is removed first so the closing grep for "Total times" cannot pass on an earlier
    // run's output. A missing marker makes the script exit with status 1. With more than one
    // process NWChem runs under mpirun, and OpenMP threads stay at one.
    return SolverJobScript({"NWChem", kConfName, "NWCHEM_BIN", {"rm -f nw.out"},
                            {
                                // Open MPI refuses to start as root unless told twice.
                                "export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMP_NUM_THREADS=1",
                                "if [ \"$NUM_PROC\" -gt 1 ]; then",
                                "  mpirun -n \"$NUM_PROC\" \"$NWCHEM_BIN\" nw.nw > nw.out 2> nw.stderr",
                                "else",
                                "  \"$NWCHEM_BIN\" nw.nw > nw.out 2> nw.stderr",
                                "fi",
                                "if ! grep -q \"Total times\" nw.out 2> /dev/null; then echo \"NWChem did not end normally.\"; exit 1; fi",
                            }});
}

std::string NWChemJobConf(const std::string& program, int nProc, bool inProject)
{
    return SolverJobConf("NWCHEM_BIN", program, inProject, false, nProc);
}

bool WriteNWChemJobFiles(const std::string& folder, const TMainModel& model, const TNWChemParam& param,
                         const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                         bool remote)
{
    // Each step returns false at its first failure, so no later file is written after an earlier
    // one fails.
    const fs::path dir(folder);
    if (!SaveJobInputStructure(folder, model)) return false;
    if (!param.SaveChild((dir / ("used." + param.FileTag())).string())) return false;
    // A remote job leaves the local path empty so the server finds "nwchem" on its PATH. A local
    // job also falls back to that name when no path is configured.
    std::string program = remote ? std::string() : TProgramPath::GetNWChem();
    if (program.empty()) program = "nwchem";
    return WriteSolverJobFiles(folder,
                               {{kNWChemJobInput, NWChemInputText(keyword, model)},
                                {kConfName, NWChemJobConf(program, nProc, inProject)},
                                {kJobScriptName, NWChemJobScript()}},
                               kJobInputStructure, kNWChemJobOutput, kNWChemJobOutput, files);
}

std::optional<RProjJob> GenerateNWChemProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting)
{
    // The structure's own keyword list is used only when IsNWChemKeyword accepts it; otherwise the
    // initial set is used.
    const std::vector<std::string> keyword =
        IsNWChemKeyword(model.m_strList1) ? model.m_strList1 : GetNWChemInitialKeyword();
    TNWChemParam param;
    param.SetFromKeyword(keyword);
    // "dft" and "optimize+freq" name the folder as "dft_optimize_freq".
    std::string option = param.GetValStr("THEORY") + "_" + param.GetValStr("TASK");
    for (char& c : option)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return CreateProjJob(proj, ERemoteSolver::SOLVER_NWCHEM, option, setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             // inProject is always true here, and remote follows the setting's
                             // locality.
                             return WriteNWChemJobFiles(folder, model, param, keyword, setting.m_nProc, true, files,
                                                        !setting.IsLocal());
                         });
}

bool ReadNWChemJobResults(const std::string& folder, TMainModel& model)
{
    return ReadJobOutput(folder, kNWChemJobOutput, ReadNWChemOutputFile, model);
}
