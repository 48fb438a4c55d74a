/*
 * Prepares, writes and reads back Quantum ESPRESSO pw.x jobs. QEJobParams takes the model's own
 * keyword text when it has one, and CompleteQEJobKeyword configures pseudopotentials and adds
 * pseudo_dir. The parameters and keyword lines then feed either SaveQEInput, which writes a single
 * input file, or WriteQEJobFiles, which writes the input, the configuration, the shell script and
 * the used parameters into a job folder. GenerateQEProjJob wraps WriteQEJobFiles for a project.
 * ReadQEJobResults loads the pw.x output back into a model.
 */
#include "solvers/QEJob.h"
#include "fileio/ModelFile.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/MopacJob.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEParams.h"
#include "solvers/QEPseudo.h"
#include "solvers/SolverJobScript.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfName = "qe_conf.sh";

// The program of the calculation, beside the configured pw.x when there is one.
std::string QEProgram(const TQEParams& param)
{
    // With no configured pw.x path, the bare module name is returned as it stands.
    const std::string pw = TProgramPath::GetQuantumEspresso();
    if (pw.empty()) return param.GetModuleQE();
    return (fs::path(pw).parent_path() / param.GetModuleQE()).string();
}

} // namespace

std::string QEJobScript()
{
    // When EXTENDSIM is True and prev.pwout is not empty, the awk program first reads prev.pwout
    // and keeps the last copy of each card, ending a card at a blank line or "End". While reading
    // pw.pwin, it prints that kept copy at the matching card header. It then skips the old lines
    // whose second field starts with a sign, digit or point. Success is judged only by "JOB DONE"
    // in pw.pwout.
    return SolverJobScript({"Quantum ESPRESSO", kConfName, "QE_BIN",
                            {"rm -f pw.pwout",
                             // The last ATOMIC_POSITIONS (and CELL_PARAMETERS) card of
                             // the output replaces the input's card of the same name.
                             "QE_CARRY='FNR == NR { if (match($1, /^(ATOMIC_POSITIONS|CELL_PARAMETERS)/)) {",
                             "    card = substr($1, 1, RLENGTH); last[card] = $0",
                             "  } else if (card != \"\" && NF > 0 && $1 != \"End\") last[card] = last[card] \"\\n\" $0",
                             "  else card = \"\"",
                             "  next }",
                             "skip && $2 ~ /^[-+.0-9]/ { next }",
                             "{ skip = 0 }",
                             "match($1, /^(ATOMIC_POSITIONS|CELL_PARAMETERS)/) && substr($1, 1, RLENGTH) in last {",
                             "  print last[substr($1, 1, RLENGTH)]; skip = 1; next }",
                             "{ print }'",
                             "if [ \"$EXTENDSIM\" = \"True\" ] && [ -s prev.pwout ]; then",
                             "  echo \"Take the geometry of the previous step\"",
                             "  awk \"$QE_CARRY\" prev.pwout pw.pwin > pw.pwin.new && mv -f pw.pwin.new pw.pwin || exit 1",
                             "fi"},
                            {
                                // Open MPI refuses to start as root unless told twice.
                                "export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMP_NUM_THREADS=1",
                                "if [ \"$NUM_PROC\" -gt 1 ]; then",
                                "  mpirun -n \"$NUM_PROC\" \"$QE_BIN\" -in pw.pwin > pw.pwout 2> pw.stderr",
                                "else",
                                "  \"$QE_BIN\" -in pw.pwin > pw.pwout 2> pw.stderr",
                                "fi",
                                "if ! grep -q \"JOB DONE\" pw.pwout 2> /dev/null; then",
                                "  echo \"$(basename \"$QE_BIN\") did not end normally.\"; exit 1",
                                "fi",
                            }});
}

std::string QEJobConf(const std::string& program, int nProc, bool inProject, bool extend)
{
    return SolverJobConf("QE_BIN", program, inProject, extend, nProc);
}

TQEParams QEKeywordParam(const TMainModel& model)
{
    TQEParams param;
    // Without keyword text of its own, the model gets default parameters.
    if (IsQEKeyword(model.m_strList1)) param.SetFromKeyword(model.m_strList1);
    return param;
}

bool CompleteQEJobKeyword(const TMainModel& model, TQEParams& param, std::vector<std::string>& keyword)
{
    // Pseudopotentials are configured before the keyword is built, so a generated keyword sees the
    // configured parameters.
    if (!TQEPseudo::Configure(model, param)) return false;
    if (keyword.empty()) keyword = param.GetKeyword();
    // pw.x looks for the files in its own default folder unless told.
    const bool hasDir = std::any_of(keyword.begin(), keyword.end(), [](const std::string& line) {
        return line.find("pseudo_dir") != std::string::npos;
    });
    const auto control = std::find_if(keyword.begin(), keyword.end(), [](const std::string& line) {
        return line.size() >= 8 && (line.starts_with("&control") || line.starts_with("&CONTROL"));
    });
    // pseudo_dir is inserted right after the &control line, and only when no line mentions it.
    // With no &control line, nothing is added.
    if (!hasDir && control != keyword.end())
        keyword.insert(control + 1, "  pseudo_dir    = '" + param.GetValStr("PSEUDODIR") + "',");
    return true;
}

bool QEJobParams(const TMainModel& model, TQEParams& param, std::vector<std::string>& keyword)
{
    const bool own = IsQEKeyword(model.m_strList1);
    if (own) param.SetFromKeyword(model.m_strList1);
    // Keyword text taken from the model is used as written; otherwise it stays empty and is
    // generated from the parameters.
    keyword = own ? model.m_strList1 : std::vector<std::string>{};
    return CompleteQEJobKeyword(model, param, keyword);
}

bool SaveQEInput(const std::string& file, const TMainModel& model, std::string& error)
{
    TQEParams param;
    std::vector<std::string> keyword;
    if (!QEJobParams(model, param, keyword)) return false;
    // The work path is checked against the folder that will hold the file, not the current folder.
    if (!IsQEWorkPathUsable(param, fs::absolute(file).parent_path().string())) return false;
    const std::optional<std::string> input = GetInputFilePW(model, keyword, param, "./");
    if (!input) return false;
    if (WriteFileAtomically(file, *input)) return true;
    error = "Cannot write " + file;
    return false;
}

bool WriteQEJobFiles(const std::string& folder, const TMainModel& model, const TQEParams& param,
                     const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                     bool extend)
{
    const fs::path dir(folder);
    // The script runs inside the folder, so pw.x's own files stay there
    // whatever characters the folder's path holds; cp.x's need a path without blanks.
    if (!IsQEWorkPathUsable(param, fs::absolute(dir).string())) return false;
    // The input text is built before anything is written. A failure at any step stops the later
    // files from being written.
    const std::optional<std::string> input = GetInputFilePW(model, keyword, param, "./");
    if (!input) return false;
    if (!SaveJobInputStructure(folder, model)) return false;
    if (!param.SaveChild((dir / ("used." + param.FileTag())).string())) return false;
    return WriteSolverJobFiles(folder,
                               {{TQEParams::kInputName, *input},
                                {kConfName, QEJobConf(QEProgram(param), nProc, inProject, extend)},
                                {kJobScriptName, QEJobScript()}},
                               kJobInputStructure, TQEParams::kOutputName, TQEParams::kOutputName, files);
}

std::optional<RProjJob> GenerateQEProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting)
{
    // A model without a cell produces no job.
    if (!model.m_Cell.m_bExist) {
        ShowMessage("Create simulation cell before saving input file for QE", EMsgType::Error);
        return std::nullopt;
    }
    TQEParams param;
    std::vector<std::string> keyword;
    if (!QEJobParams(model, param, keyword)) return std::nullopt;
    // The lambda holds model, param and keyword by reference.
    return CreateProjJob(proj, ERemoteSolver::SOLVER_QE, param.GetValStr("TASK"), setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             return WriteQEJobFiles(folder, model, param, keyword, setting.m_nProc, true, files);
                         });
}

bool ReadQEJobResults(const std::string& folder, TMainModel& model)
{
    const std::string file = (fs::path(folder) / TQEParams::kOutputName).string();
    std::string error;
    TMainModel read;
    if (!ReadQEOutputFile(file, read, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    // Bonds and the file path are set on the fresh model, so the caller's model stays unchanged if
    // reading fails.
    read.ConnectBondsAll();
    read.SetFilePath(file);
    model = std::move(read);
    return true;
}
