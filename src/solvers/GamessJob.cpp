/*
 * Builds GAMESS project jobs and reads their results back. GenerateGamessProjJob picks the keyword
 * text, fills a TGamessParam from it to name the job's option, and gives CreateProjJob a writer
 * that calls WriteGamessJobFiles. That writer saves the structure and the used parameter set, then
 * passes the input text from GamessInputText, the shell configuration and the script to
 * WriteSolverJobFiles. ReadGamessJobResults later parses the folder's output through
 * ReadGamessOutputFile.
 */
#include "solvers/GamessJob.h"
#include "jobs/ProgramPath.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/GamessGroups.h"
#include "solvers/GamessInput.h"
#include "solvers/GamessOutput.h"
#include "solvers/GamessParam.h"
#include "solvers/SolverJobScript.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfName = "gms_conf.sh";

} // namespace

std::string GamessJobScript()
{
    // The first list clears gms.out, gms.pun and the scratch gms.dat, so the copy step below
    // cannot take a punch file left by an earlier run. The final grep turns any run without
    // "TERMINATED NORMALLY" into exit status 1.
    return SolverJobScript(
        {"GAMESS", kConfName, "GAMESS_BIN", {"rm -f gms.out gms.pun", "rm -f \"${USERSCR:-$HOME/scr}/gms.dat\""},
         {
             "\"$GAMESS_BIN\" gms.inp 00 \"$NUM_PROC\" > gms.out 2> gms.stderr",
             // The run script leaves the punch file in the user's scratch folder.
             "if [ -f \"${USERSCR:-$HOME/scr}/gms.dat\" ]; then cp \"${USERSCR:-$HOME/scr}/gms.dat\" gms.pun; fi",
             "if ! grep -q \"TERMINATED NORMALLY\" gms.out 2> /dev/null; then echo \"GAMESS did not end normally.\"; "
             "exit 1; fi",
         }});
}

std::string GamessJobConf(const std::string& program, int nProc, bool inProject)
{
    return SolverJobConf("GAMESS_BIN", program, inProject, false, nProc);
}

bool WriteGamessJobFiles(const std::string& folder, const TMainModel& model, const TGamessParam& param,
                         const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                         bool remote)
{
    // Each step returns false at once, so no input text is written when the structure or the
    // parameter file cannot be saved.
    if (!SaveJobInputStructure(folder, model)) return false;
    if (!param.SaveChild((fs::path(folder) / ("used." + param.FileTag())).string())) return false;
    // A remote job gets an empty path and so falls back to "rungms"; a local job also falls back
    // to it when no program is configured.
    std::string program = remote ? std::string() : TProgramPath::GetGAMESS(1);
    if (program.empty()) program = "rungms";
    return WriteSolverJobFiles(folder,
                               {{kGamessJobInput, GamessInputText(keyword, model)},
                                {kConfName, GamessJobConf(program, nProc, inProject)},
                                {kJobScriptName, GamessJobScript()}},
                               kJobInputStructure, kGamessJobOutput, kGamessJobOutput, files);
}

std::string GamessJobOption(const TGamessParam& param)
{
    const std::string dft = param.GetValStr("DFTTYP");
    // A DFT functional other than NONE names the method; otherwise SCFTYP does, and RHF is used
    // when both are empty. Example: DFTTYP "M06-2X" with no RUNTYP gives "M06-2X_ENERGY", which
    // the loop turns into "m06_2x_energy".
    const std::string method = !dft.empty() && GamessUpper(dft) != "NONE" ? dft : param.GetValStr("SCFTYP");
    const std::string runType = param.GetValStr("RUNTYP").empty() ? "ENERGY" : param.GetValStr("RUNTYP");
    std::string option = (method.empty() ? "RHF" : method) + "_" + runType;
    for (char& c : option)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return option;
}

std::optional<RProjJob> GenerateGamessProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting)
{
    // The model's own text is used only when IsGamessKeyword finds a $DATA group holding the
    // coordinates placeholder.
    const std::vector<std::string> keyword =
        IsGamessKeyword(model.m_strList1) ? model.m_strList1 : GetGamessInitialKeyword();
    TGamessParam param;
    param.SetFromKeyword(keyword);
    return CreateProjJob(proj, ERemoteSolver::SOLVER_GAMESS, GamessJobOption(param), setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             // The job runs inside the project, and it is remote unless the
                             // setting is local.
                             return WriteGamessJobFiles(folder, model, param, keyword, setting.m_nProc, true, files,
                                                        !setting.IsLocal());
                         });
}

bool ReadGamessJobResults(const std::string& folder, TMainModel& model)
{
    return ReadJobOutput(folder, kGamessJobOutput, ReadGamessOutputFile, model);
}
