#include "solvers/MopacJob.h"
#include "fileio/ModelFile.h"
#include "jobs/ProgramPath.h"
#include "jobs/ShellQuote.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/MopacFile.h"
#include "solvers/MopacOutput.h"
#include "solvers/MopacParam.h"
#include "solvers/SolverJobScript.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string MopacJobScript()
{
    return SolverJobScript({"MOPAC", "mop_tmp_conf.sh", "MOPAC_BIN", {"rm -f mop_tmp.out mop_tmp.arc mop_tmp.mgf"},
                            {"\"$MOPAC_BIN\" mop_tmp.dat",
                             "if ! grep -q \"JOB ENDED NORMALLY\" mop_tmp.out 2> /dev/null; then echo \"MOPAC did not "
                             "end normally.\"; exit 1; fi"}});
}

std::string MopacJobConf(const std::string& program, bool inProject)
{
    return "USE_PROJ=" + std::string(inProject ? "True" : "False") + "\nEXTENDSIM=False\nMOPAC_BIN=" +
           ShellQuote(program) + "\n";
}

bool WriteMopacJobFiles(const std::string& folder, const TMainModel& model, const TMopacParam& param,
                        bool inProject, RSaveProjResult& files, bool remote)
{
    const fs::path dir(folder);
    std::string error;
    if (!SaveModelFile((dir / kJobInputStructure).string(), model, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    if (!param.Save((dir / ("used." + param.FileTag())).string())) return false;
    if (!SaveMopac((dir / kMopacJobInput).string(), model)) return false;
    std::string program = remote ? std::string() : TProgramPath::GetMopac(1);
    if (program.empty()) program = "mopac";
    if (!WriteFileAtomically((dir / "mop_tmp_conf.sh").string(), MopacJobConf(program, inProject)) ||
        !WriteFileAtomically((dir / kJobScriptName).string(), MopacJobScript())) {
        ShowMessage("ERROR: Cannot write the job files into " + folder, EMsgType::Error);
        return false;
    }
    files.m_sJobScript = kJobScriptName;
    files.m_sRemoteScript = kJobScriptName;
    files.m_sJobInCoord = kJobInputStructure;
    files.m_sJobOutput = kMopacJobOutput;
    files.m_sJobOutCoord = kMopacJobArchive;
    return true;
}

std::optional<RProjJob> GenerateMopacProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting)
{
    TMainModel job = model;
    if (job.m_strList1.empty()) job.m_strList1 = GetMopacInitialKeyword();
    TMopacParam param;
    param.SetFromKeyword(job.m_strList1);
    if (param.GetValStr("FORMAT") == "%ZV_ZMAT%" && !job.HasCompleteZMatrix()) job.XYZToZMatrixAll(false);
    // The method names the folder; "IRC=-1*" becomes "IRC__1_".
    std::string option = param.GetValStr("METHOD");
    for (char& c : option)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, option, setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             return WriteMopacJobFiles(folder, job, param, true, files, !setting.IsLocal());
                         });
}

bool ReadMopacJobResults(const std::string& folder, RMopacResults& prop)
{
    return ReadMopacOut((fs::path(folder) / kMopacJobOutput).string(), prop);
}
