/*
 * Produces the files of a Gaussian job: the input text from the structure's keyword text, a
 * configuration naming the program, and a bash script built through SolverJobScript. The script's
 * setup can splice the previous step's geometry into the input. Its run step checks for normal
 * termination and extracts the last input-orientation geometry into opt-geom, which a job that
 * extends this one receives as opt-geom.old.
 */
#include "solvers/GaussianJob.h"
#include "jobs/Env.h"
#include "jobs/ProgramPath.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/GaussianGjf.h"
#include "solvers/SolverJobScript.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfName = "gau_conf.sh";

} // namespace

std::string GaussianJobScript()
{
    // GAU_SPLIT is an awk state machine. Part 0 lasts until the second blank line, part 1 is the
    // charge line, part 2 skips coordinate rows up to the next blank line, and "head" prints parts
    // 0 and 1 while "tail" prints from that blank line on. The log awk keeps columns 2, 4, 5 and 6
    // between the second and third dashed lines of each orientation table, and the last table
    // wins.
    return SolverJobScript(
        {"Gaussian",
         kConfName,
         "G_BIN",
         {"rm -f gau.log opt-geom",
          // The route, title and charge lines of the input (what="head"), or
          // what follows its coordinates (what="tail").
          "GAU_SPLIT='part == 0 { if (what == \"head\") print; if ($0 ~ /^[ \\t]*$/ && ++blanks == 2) part = 1; next }",
          "part == 1 { if (what == \"head\") print; part = 2; next }",
          "part == 2 { if ($0 !~ /^[ \\t]*$/) next; part = 3 }",
          "what == \"tail\" { print }'",
          "if [ \"$EXTENDSIM\" = \"True\" ] && [ -s opt-geom.old ] && ! grep -qi \"geom=[(a-z,]*check\" gau.gjf; then",
          "  echo \"Take the geometry of the previous step\"",
          "  awk -v what=head \"$GAU_SPLIT\" gau.gjf > gau.head && awk -v what=tail \"$GAU_SPLIT\" gau.gjf > gau.tail || "
          "exit 1",
          "  cat gau.head opt-geom.old gau.tail > gau.gjf || exit 1",
          "  rm -f gau.head gau.tail",
          "fi"},
         {"\"$G_BIN\" < gau.gjf > gau.log 2> gau.stderr",
          "if ! tail -n 1 gau.log | grep -q \"Normal termination\"; then echo \"Gaussian did not end normally.\"; exit 1; "
          "fi",
          "awk '/Input orientation:/ { on = 1; dashes = 0; rows = \"\"; next }",
          "on && /^ *-+ *$/ { if (++dashes == 3) { geom = rows; on = 0 } next }",
          "on && dashes == 2 { rows = rows $2 \" \" $4 \" \" $5 \" \" $6 \"\\n\" }",
          "END { printf \"%s\", geom }' gau.log > opt-geom"}});
}

std::string GaussianJobConf(const std::string& program, bool inProject, bool extend)
{
    return SolverJobConf("G_BIN", program, inProject, extend);
}

// Stored keywords are reused only when IsGaussianKeyword accepts them; otherwise the user's
// defaults are loaded.
TGaussianParam GaussianJobParam(const TMainModel& model)
{
    TGaussianParam param(TEnv::Settings().Values().m_calculation.m_gaussianNproc);
    if (IsGaussianKeyword(model.m_strList1)) param.SetFromStoredKeyword(model.m_strList1);
    else param.Reset(TEnv::GetUserPrefPath());
    return param;
}

bool WriteGaussianJobFiles(const std::string& folder, const TMainModel& model, bool inProject, RSaveProjResult& files,
                           bool remote, bool extend)
{
    // The input is always gau.gjf, so %ZV_PREFIX% in the keywords becomes "gau", and the charge is
    // never estimated here.
    const std::string input = (fs::path(folder) / kGaussianJobInput).string();
    std::string error;
    const std::vector<std::string> lines = TGaussianFileIO::GetGJFLines(input, model, false, error);
    if (!error.empty()) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (!SaveJobInputStructure(folder, model)) return false;
    // A remote job gets the bare command name, so the server's PATH decides which program runs; a
    // local job falls back to that name when no program is configured.
    std::string program = remote ? std::string() : TProgramPath::GetGaussian();
    if (program.empty()) program = TProgramPath::GetCommandName(EProgram::Gaussian);
    return WriteSolverJobFiles(folder,
                               {{kGaussianJobInput, text},
                                {kConfName, GaussianJobConf(program, inProject, extend)},
                                {kJobScriptName, GaussianJobScript()}},
                               kJobInputStructure, kGaussianJobOutput, kGaussianJobOutput, files);
}
