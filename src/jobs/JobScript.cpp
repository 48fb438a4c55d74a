/*
 * Builds the text of job scripts and submission commands for the queue systems of a server
 * profile, and checks a job setting before a job is made. One table maps each job type that has a
 * text to its name, in both directions. Alias replacement turns the %ZV_...% placeholders into the
 * values of one job, for a string, a list of lines or a whole file. GetSubmitCommand assembles the
 * per-queue command line from an RSubmitInput, and ExtractJobID reads the job ID back from what
 * that command printed. Failures are reported through ShowMessage and returned as empty strings,
 * false or nullopt, never as exceptions.
 */
#include "jobs/JobScript.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <regex>
#include <unistd.h>

namespace {

// Only nine of the eleven enum values appear: JobTypeST and JobTypeDummy have no text, so
// JobTypeText reports an error for them and FindJobType never returns them.
constexpr std::array<std::pair<EJobType, const char*>, 9> kJobTypeTexts{{
    {EJobType::JobTypeCygwin, "cygwin"},
    {EJobType::JobTypeRun, "Run"},
    {EJobType::JobTypePBS, "PBS"},
    {EJobType::JobTypeLSF, "LSF"},
    {EJobType::JobTypeSGE, "SGE"},
    {EJobType::JobTypeSLURM, "SLURM"},
    {EJobType::JobTypeNQS, "NQS"},
    {EJobType::JobTypeNQSII, "NQSII"},
    {EJobType::JobTypeJMWin, "JM(Windows)"},
}};

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. For example, from "%A%" and to "x%A%" turn "%A%%A%" into "x%A%x%A%".
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// Relies on the enum order: every solver whose value lies between SOLVER_GROMACS and
// SOLVER_GROMACS_SEQ counts as GROMACS, and one placed outside that range does not.
bool IsGromacsFamily(ERemoteSolver s)
{
    return s >= ERemoteSolver::SOLVER_GROMACS && s <= ERemoteSolver::SOLVER_GROMACS_SEQ;
}

bool RunsSeveralJobsInOneFolder(ERemoteSolver s)
{
    return s == ERemoteSolver::SOLVER_GROMACS_BAR || s == ERemoteSolver::SOLVER_GROMACS_US ||
           s == ERemoteSolver::SOLVER_QE_PHONOPY;
}

// The suffix gives jobs that share one folder distinct script and output file names. For example,
// SOLVER_GROMACS_BAR with index 3 gives "3", while a negative index or any other solver gives "".
std::string IndexText(ERemoteSolver solver, int index)
{
    return RunsSeveralJobsInOneFolder(solver) && index >= 0 ? std::to_string(index) : std::string();
}

// For example, "run/md.tpr" gives "md".
std::string Stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

} // namespace

std::string JobTypeText(EJobType type)
{
    for (const auto& [t, text] : kJobTypeTexts)
        if (t == type) return text;
    ShowMessage("ERROR: Invalid JobType", EMsgType::Error);
    return {};
}

std::optional<EJobType> FindJobType(const std::string& text)
{
    for (const auto& [t, name] : kJobTypeTexts)
        if (text == name) return t;
    return std::nullopt;
}

EJobType JobTypeFromText(const std::string& text)
{
    if (const std::optional<EJobType> type = FindJobType(text)) return *type;
    ShowMessage("Invalid scheduler name", EMsgType::Error);
    return EJobType::JobTypeCygwin;
}

std::optional<std::string> ReplaceAlias(const std::string& text, const RJobAliases& a)
{
    const std::string input = a.m_inputFile;
    // The split is at the last dot: "a.b.inp" gives prefix "a.b" and ext "inp", and a name with no
    // dot gives an empty ext.
    const size_t dot = input.rfind('.');
    const std::string prefix = dot == std::string::npos ? input : input.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : input.substr(dot + 1);
    // Entries are applied in this order. Values are inserted literally, but a value that holds an
    // alias of a later entry is replaced by that entry. %ZV_NUM_PARALLEL% is a product, so 4
    // processes with 2 threads give "8".
    const std::array<std::pair<const char*, std::string>, 10> table{{
        {"%ZV_SOLVER%", a.m_solver},
        {"%ZV_NUM_PROC%", std::to_string(a.m_nProc)},
        {"%ZV_NUM_THREAD%", std::to_string(a.m_nThread)},
        {"%ZV_NUM_PARALLEL%", std::to_string(a.m_nProc * a.m_nThread)},
        {"%ZV_USER_ID%", a.m_userID},
        {"%ZV_INPUT%", input},
        {"%ZV_PREFIX%", prefix},
        {"%ZV_EXT%", ext},
        {"%ZV_PROJ%", a.m_projName},
        {"%ZV_PROJ_WORKDIR%", a.m_workDir},
    }};
    std::string out = text;
    for (const auto& [alias, value] : table) {
        // Absent aliases are skipped, so an empty project name only fails a text that actually
        // uses it.
        if (out.find(alias) == std::string::npos) continue;
        // Only the two project aliases are refused when empty. Other empty values, such as an
        // empty input name, are inserted as empty text.
        if (value.empty() && (std::string_view(alias) == "%ZV_PROJ%" || std::string_view(alias) == "%ZV_PROJ_WORKDIR%")) {
            ShowMessage(std::string("ERROR: Tried to replace ") + alias + " with empty string.", EMsgType::Error);
            return std::nullopt;
        }
        ReplaceAll(out, alias, value);
    }
    return out;
}

std::optional<std::vector<std::string>> ReplaceAlias(const std::vector<std::string>& lines, const RJobAliases& aliases)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::optional<std::string> replaced = ReplaceAlias(line, aliases);
        // One refused line refuses the whole list; the single-string overload has already shown
        // the message.
        if (!replaced) return std::nullopt;
        out.push_back(std::move(*replaced));
    }
    return out;
}

bool ReplaceAliasInFile(const std::string& path, const RJobAliases& aliases)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        ShowMessage("ERROR: Cannot read " + path, EMsgType::Error);
        return false;
    }
    const std::optional<std::string> replaced = ReplaceAlias(text, aliases);
    // On a refusal the file is left unwritten; the message came from ReplaceAlias.
    if (!replaced) return false;
    if (WriteFileAtomically(path, *replaced)) return true;
    ShowMessage("ERROR: Cannot write " + path, EMsgType::Error);
    return false;
}

std::string GetAliasHelpText()
{
    return "Aliases available\n"
           "%ZV_SOLVER%: Solver of the job\n"
           "%ZV_NUM_PROC%: Number of MPI processes\n"
           "%ZV_NUM_THREAD%: Number of threads\n"
           "%ZV_NUM_PARALLEL%: Product of %ZV_NUM_PROC% and %ZV_NUM_THREAD%\n"
           "%ZV_USER_ID%: Local user ID\n"
           "%ZV_INPUT%: Input file name\n"
           "%ZV_PREFIX%: Input file name without extension\n"
           "%ZV_EXT%: Extension of the input file\n"
           "%ZV_PROJ%: Project name (project jobs only)\n"
           "%ZV_PROJ_WORKDIR%: Working folder name (project jobs only)";
}

std::string GetUserID()
{
    std::string name;
    // Tries the password entry first, then $USER. Characters outside letters, digits, "_" and "-"
    // are dropped, so "a.b c" gives "abc".
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) name = pw->pw_name;
    else if (const char* user = std::getenv("USER")) name = user;
    std::string id;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') id += c;
    return id.empty() ? "user" : id;
}

// The first 8 characters, or the whole ID when it is shorter.
std::string GetUserID8(const std::string& userID) { return userID.substr(0, 8); }

std::string GetMPICommand(EJobType queue, int nProc)
{
    if (queue == EJobType::JobTypePBS) return "mpirun --hostfile $PBS_NODEFILE -n " + std::to_string(nProc) + " ";
    if (queue == EJobType::JobTypeLSF || queue == EJobType::JobTypeNQS) return "mpirun.lsf ";
    return "mpirun -n " + std::to_string(nProc) + " ";
}

std::vector<std::string> GetListOptionDefaultChoices()
{
    std::vector<std::string> choices;
    // These are four PBS choices for each of the two aliases, then three more. The aliases stay in
    // the text for ReplaceAlias to fill in later.
    for (const char* n : {"%ZV_NUM_PROC%", "%ZV_NUM_PARALLEL%"}) {
        const std::string v(n);
        choices.push_back("-l nodes=1:ppn=" + v + " -l walltime=23:50:00");
        choices.push_back("-l nodes=1:ppn=" + v);
        choices.push_back("-l nodes=0" + v + ":ppn=1 -l walltime=23:50:00");
        choices.push_back("-l nodes=0" + v + ":ppn=1");
    }
    choices.insert(choices.end(), {"-n %ZV_NUM_PARALLEL%", "-n %ZV_NUM_PARALLEL% -R span[ptile=%ZV_NUM_THREAD%]",
                                   "-p g006m -n %ZV_NUM_PROC% -N 1"});
    return choices;
}

std::vector<std::string> GetRemoteScriptHeader(EJobType queue)
{
    std::vector<std::string> lines{"#!/bin/bash", "#ZV_SCRIPT_HEADER"};
    // On PBS the script moves to the submission folder and writes the unique node names to
    // "hostfile". On SGE the directives select bash, the current folder and the exported
    // environment.
    if (queue == EJobType::JobTypePBS)
        lines.insert(lines.end(), {"if [ ! -z $PBS_O_WORKDIR ]; then", "  cd $PBS_O_WORKDIR", "fi",
                                   "if [ ! -z $PBS_NODEFILE ]; then", "  uniq $PBS_NODEFILE > hostfile", "fi"});
    if (queue == EJobType::JobTypeSGE) lines.insert(lines.end(), {"#$ -S /bin/bash", "#$ -cwd", "#$ -V"});
    lines.insert(lines.end(), {std::string("#ZV VERSION ") + ZELVANE_VERSION, "", "export LANG=C", "date", "pwd", ""});
    return lines;
}

std::string GetDefaultNameScriptFile(const std::string& base, ERemoteSolver solver, EJobType queue, int index)
{
    // For example, base "job", SOLVER_GROMACS_BAR, PBS and index 2 give "job2.pbs".
    const std::string name = base + IndexText(solver, index);
    if (queue == EJobType::JobTypePBS) return name + ".pbs";
    if (queue == EJobType::JobTypeSGE) return name + ".sge";
    if (queue == EJobType::JobTypeJMWin) return name + ".bat";
    return name + ".sh";
}

std::string GetSubmitCommand(const RSubmitInput& in)
{
    const std::string index = IndexText(in.m_solver, in.m_index);
    const std::string out = "remotejob_stdout" + index + ".txt";
    const std::string err = "remotejob_stderr" + index + ".txt";
    const std::string s(TrimBlanks(in.m_submitPath));
    const std::string base = Stem(in.m_inputFile);
    const std::string j = in.m_userID + "." + base;
    // The user ID and input stem are joined without a dot, cut to 14 characters and later prefixed
    // with "g", so the -N and -r names are at most 15 characters. For example, "abcdefgh" with
    // "water.inp" gives "gabcdefghwater".
    const std::string j14 = (in.m_userID + base).substr(0, 14);
    const bool gmx = IsGromacsFamily(in.m_solver);
    // By default stdout and stderr get separate files. The GROMACS family instead uses each
    // scheduler's join flag to put stderr into the stdout file, or omits -e on LSF and SLURM.
    std::string r = " -o " + out + " -e " + err + " ";
    if (gmx) {
        switch (in.m_queue) {
        case EJobType::JobTypeLSF:
        case EJobType::JobTypeSLURM: r = " -o " + out + " "; break;
        case EJobType::JobTypePBS: r = " -o " + out + " -j oe "; break;
        case EJobType::JobTypeSGE: r = " -o " + out + " -j y "; break;
        case EJobType::JobTypeNQS: r = " -o " + out + " -eo "; break;
        case EJobType::JobTypeNQSII: r = " -o " + out + " -j o "; break;
        default: break;
        }
    }
    const std::string& b = in.m_scriptBase;
    const std::string& o = in.m_options;
    switch (in.m_queue) {
    case EJobType::JobTypeRun:
        // Runs the script directly in the background with nohup; for GROMACS, ">&" sends both
        // streams to the stdout file.
        return "nohup ./" + b + ".sh" + (gmx ? " >& " + out : " 1> " + out + " 2> " + err) + " &";
    // The submit path is joined to the command with no separator, so a folder path needs its
    // trailing slash.
    case EJobType::JobTypeLSF: return s + "bsub" + r + "-J " + j + " " + o + " < " + b + ".sh";
    case EJobType::JobTypeSLURM: return s + "sbatch" + r + "-J " + j + " " + o + " " + b + ".sh";
    case EJobType::JobTypePBS: return s + "qsub " + r + "-N g" + j14 + " " + o + " " + b + ".pbs";
    case EJobType::JobTypeSGE: return s + "qsub" + r + "-N g" + j14 + " " + o + " " + b + ".sge";
    case EJobType::JobTypeNQS: return s + "qsub" + r + "-r g" + j14 + " " + o + " " + b + ".sh";
    case EJobType::JobTypeNQSII: return s + "qsub" + r + "-N g" + j14 + " " + o + " " + b + ".sh";
    // The submission is an echo that writes a request line into the job manager's zelvanjm_1.que
    // file. The folder is joined to the base with no separator, and a path without a drive colon
    // is taken under %HOMEPATH%. For example, "work/a/" and "job" give
    // "%HOMEPATH%\work\a\job.bat".
    case EJobType::JobTypeJMWin: {
        std::string w = in.m_remoteDir;
        for (char& c : w)
            if (c == '/') c = '\\';
        w += b + ".bat";
        if (w.find(':') == std::string::npos) w = "%HOMEPATH%\\" + w;
        return "echo 5 " + std::to_string(in.m_nParallel) + " \"" + in.m_loginID + "\" \"" + w + "\" > \"" +
               in.m_installPath + "\\zv_system\\JMQueue\\zelvanjm_1.que\"";
    }
    // This branch covers cygwin, ST and Dummy, which have no submission command.
    default: return {};
    }
}

std::string ExtractJobID(EJobType queue, const std::string& submitOutput)
{
    const std::string text(TrimBlanks(submitOutput));
    switch (queue) {
    case EJobType::JobTypeSLURM: {
        // Takes the number after the last space; for example, "Submitted batch job 12345" gives
        // "12345". Output that does not end in digits gives "".
        static const std::regex lastNumber("^[\\s\\S]* ([0-9]+)$");
        std::smatch m;
        return std::regex_match(text, m, lastNumber) ? m[1].str() : std::string();
    }
    case EJobType::JobTypeSGE: {
        // Takes the third whitespace-separated word; for example, "Your job 4711 ("x") has been
        // submitted" gives "4711".
        std::vector<std::string> words;
        size_t pos = 0;
        while ((pos = text.find_first_not_of(" \t\r\n", pos)) != std::string::npos) {
            const size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
            words.push_back(text.substr(pos, end - pos));
            pos = end;
        }
        return words.size() >= 3 ? words[2] : std::string();
    }
    // qsub prints the ID last; a warning of its own (a missing locale) may come first.
    case EJobType::JobTypePBS: return std::string(TrimBlanks(text.substr(text.find_last_of('\n') + 1)));
    case EJobType::JobTypeLSF:
    case EJobType::JobTypeNQS:
    // These queues print only the ID, so the whole trimmed output is returned.
    case EJobType::JobTypeNQSII: return text;
    default: return {};
    }
}

std::string ValidateJobSetting(const std::string& prefix, const std::string& nProc, const std::string& nThread,
                               bool remote, const std::string& profile, bool inProject, EJobType queue)
{
    // An empty prefix passes this check.
    if (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back())))
        return "ERROR: The last character of the prefix must be a non-numeric character.";
    // Surrounding blanks are trimmed first, so " 4 " passes, while "0", "-1" and "abc" fail.
    const auto positive = [](const std::string& s) {
        const std::optional<long long> n = ParseInt(TrimBlanks(s));
        return n && *n >= 1;
    };
    if (!positive(nProc)) return "ERROR: Invalid Number of Processes.";
    if (!positive(nThread)) return "ERROR: Invalid Number of Threads.";
    if (remote && profile.empty()) return "ERROR: Select a profile for remote job.";
    // The queue is restricted only for remote project jobs; local jobs and remote jobs outside a
    // project accept any queue.
    if (remote && inProject && queue != EJobType::JobTypePBS && queue != EJobType::JobTypeSLURM &&
        queue != EJobType::JobTypeSGE && queue != EJobType::JobTypeRun && queue != EJobType::JobTypeJMWin)
        return "Job schedulers other than RUN, PBS, SLURM and SGE are not currently supported.";
    // The first failing check wins; an empty result means every check passed.
    return {};
}

RLocalJobCheck CheckLocalJob(const std::string& solver, int nProc, bool scan, int jmMaxCores)
{
    std::string lower = solver;
    // The match ignores case, so "GROMACS" and "Gromacs" are treated the same.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "gromacs" && nProc != 1) return {"ERROR: Set (# of MPI Procs)=1 for Gromacs local job", {}};
    // Applies only to scans, and it asks a question instead of refusing. For example, 4 processes
    // with a core limit of 8 return the question and leave the error empty.
    if (lower == "gamess" && scan && jmMaxCores != nProc)
        return {{}, "Max Cores in Zelvane Job Manager must be the same as # of MPI Procs for GAMESS scan calculation. "
                    "Are you sure you want to continue?"};
    return {};
}
