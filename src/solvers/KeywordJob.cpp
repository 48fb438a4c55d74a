/*
 * Prepares and reads the job folders of solvers driven by a free keyword text, all from an
 * RSolverFamilyMember's solver key, program, file names and optional hooks. ReadFamilyKeyword
 * supplies the text. GenerateKeywordProjJob creates a project job whose folder
 * WriteKeywordJobFiles fills with the structure, the used set, the input with coordinates, the
 * configuration and the script. ReadKeywordJobResults checks the output when the job is done. The
 * script and the configuration share one program variable named by BinaryVariable.
 */
#include "solvers/KeywordJob.h"
#include "fileio/Mol.h"
#include "jobs/Env.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/CndosOutput.h"
#include "solvers/CoordinatePlaceholder.h"
#include "solvers/SolverJobScript.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Free keyword texts name their folders as one kind of job.
constexpr const char* kKeywordJobOption = "OTHERS";

// "QE_NEB_BIN" for "qe_neb".
std::string BinaryVariable(const RSolverFamilyMember& member)
{
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    std::string name(SolverKey(member.m_solver));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + "_BIN";
}

std::string KeywordJobRunLine(const RSolverFamilyMember& member)
{
    const std::string program = "\"$" + BinaryVariable(member) + "\"";
    const std::string input(member.m_input);
    // For input "in.dat" and output "out.log" this gives "$X_BIN" < in.dat > out.log. A member
    // that takes its input as an argument gets a space instead of "<". The variable is quoted, but
    // the file names are not.
    return program + (member.m_inputAsArgument ? " " : " < ") + input + " > " + std::string(member.m_output);
}

} // namespace

std::string KeywordJobConfName(const RSolverFamilyMember& member)
{
    // The script and WriteKeywordJobFiles both use this name, so they always agree on it.
    return std::string(SolverKey(member.m_solver)) + "_conf.sh";
}

std::string KeywordJobScript(const RSolverFamilyMember& member)
{
    const std::string title(SolverDisplayName(member.m_solver));
    // The old output is removed before the run. The run line exits with status 1 and a message
    // when the program returns non-zero.
    return SolverJobScript({title,
                            KeywordJobConfName(member),
                            BinaryVariable(member),
                            {"rm -f " + std::string(member.m_output)},
                            {"if ! " + KeywordJobRunLine(member) + "; then echo \"" + title +
                             " did not end normally.\"; exit 1; fi"}});
}

std::string KeywordJobConf(const RSolverFamilyMember& member, const std::string& program, bool inProject)
{
    return SolverJobConf(BinaryVariable(member), program, inProject, false);
}

std::optional<std::vector<std::string>> ReadFamilyKeyword(const RSolverFamilyMember& member, const std::string& file)
{
    // An empty file means the member's default file in the user preference folder.
    const std::string path = file.empty() ? TEnv::GetUserPrefPath() + std::string(member.m_defaultFile) : file;
    const std::string solver(SolverDisplayName(member.m_solver));
    std::vector<std::string> lines;
    std::error_code ec;
    // The built-in text is used only when no file was given, the member has one and the default
    // file is absent. It returns before the placeholder check.
    if (file.empty() && member.m_builtinKeyword && !fs::exists(path, ec)) return member.m_builtinKeyword();
    // The error_code overloads turn file-system errors into false instead of exceptions.
    if (!fs::is_regular_file(path, ec) || !ReadFileLines(path, lines)) {
        ShowMessage("ERROR: Cannot read the " + solver + " keyword text " + path, EMsgType::Error);
        return std::nullopt;
    }
    if (!HasXyzPlaceholder(lines)) {
        ShowMessage("ERROR: The " + solver + " keyword text " + path + " has no " + std::string(kXyzPlaceholder) +
                        " line for the coordinates.",
                    EMsgType::Error);
        return std::nullopt;
    }
    return lines;
}

bool WriteKeywordJobFiles(const std::string& folder, const TMainModel& model, const RSolverFamilyMember& member,
                          const std::vector<std::string>& keyword, bool inProject, RSaveProjResult& files, bool remote)
{
    // The structure is saved first, and a failure there stops before any other file is written.
    if (!SaveJobInputStructure(folder, model)) return false;
    const fs::path used = fs::path(folder) / ("used." + std::string(member.m_fileTag));
    // Only members with a used-set hook write "used." plus their file tag.
    if (member.m_saveUsedSet && !member.m_saveUsedSet(keyword, used.string())) {
        ShowMessage("ERROR: Cannot write " + used.string(), EMsgType::Error);
        return false;
    }
    // A remote job gets only the command name so the server resolves it. A local job gets the
    // configured path.
    const std::string program =
        remote ? TProgramPath::GetCommandName(member.m_program) : TProgramPath::Get(member.m_program);
    const std::string input(member.m_input), output(member.m_output);
    return WriteSolverJobFiles(folder,
                               {{input, ExpandXyzPlaceholder(keyword, model)},
                                {KeywordJobConfName(member), KeywordJobConf(member, program, inProject)},
                                {kJobScriptName, KeywordJobScript(member)}},
                               kJobInputStructure, output, output, files);
}

std::optional<RProjJob> GenerateKeywordProjJob(TProj& proj, const TMainModel& model, const RSolverFamilyMember& member,
                                               const std::vector<std::string>& keyword,
                                               const RSpotJobSetting& setting)
{
    return CreateProjJob(proj, member.m_solver, kKeywordJobOption, setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             return WriteKeywordJobFiles(folder, model, member, keyword, true, files,
                                                         !setting.IsLocal());
                         });
}

bool ReadKeywordJobResults(const std::string& folder, const RSolverFamilyMember& member, TMainModel& model)
{
    const fs::path output = fs::path(folder) / member.m_output;
    std::error_code ec;
    if (!fs::is_regular_file(output, ec)) {
        ShowMessage("ERROR: " + output.string() + " was not found.", EMsgType::Error);
        return false;
    }
    // Only CNDO/S reads its output into the model. The others succeed as soon as the output file
    // exists.
    if (member.m_solver != ERemoteSolver::SOLVER_CNDOS) return true;
    return ReadJobOutput(folder, std::string(member.m_output), ReadCndosOutputFile, model);
}
