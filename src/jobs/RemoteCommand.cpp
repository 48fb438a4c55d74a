/*
 * Builds the command strings the remote session runs: a wrapper that changes folder and redirects
 * output, existence tests, the sending side of scp for multi-file downloads, and per-queue
 * commands to list, kill, probe and submit jobs. On Unix servers, paths and IDs are passed through
 * ShellQuote wherever they reach the shell, while the JM(Windows) forms use cmd syntax. The job ID
 * and job name checks match whole strings against anchored regexes.
 */
#include "jobs/RemoteCommand.h"
#include "jobs/ShellQuote.h"
#include "model/NumberText.h"

#include <regex>

std::string CmdOnDir(const std::string& cmd, const std::string& dir, ERedirect redirect, EJobType queue)
{
    // On JM(Windows), cmd's "&" chains the two commands, and redirect is not applied.
    if (queue == EJobType::JobTypeJMWin) return "cd " + dir + " & " + cmd;
    std::string text = "export LANG=en_US; cd " + ShellQuote(dir) + ";" + cmd;
    // Merge sends stderr into stdout. ErrorOnly points stderr at the captured stream and then
    // discards stdout, so only error text comes back.
    if (redirect == ERedirect::Merge) text = "(" + text + ") 2>&1";
    if (redirect == ERedirect::ErrorOnly) text = "(" + text + ") 2>&1 1>/dev/null";
    // printf, unlike echo, passes backslashes through in every shell.
    return "printf '%s\\n' " + ShellQuote(text) + " | bash";
}

std::string FileExistsCommand(const std::string& path, bool folder)
{
    return std::string("if [ ") + (folder ? "-d " : "-f ") + ShellQuote(path) + " ]; then echo 1; else echo 2; fi";
}

namespace {

// Patterns stay unquoted so that the shell expands them; anything but plain
// glob characters is quoted away.
std::string PatternWords(const std::vector<std::string>& patterns)
{
    std::string words;
    for (const std::string& pattern : patterns) {
        std::string word;
        for (char c : pattern) {
            // Every other character is quoted on its own, so in "a b*.txt" the space stays literal
            // while "*" still globs.
            if (c == '*' || c == '?') word += c;
            else word += ShellQuote(std::string(1, c));
        }
        words += " " + word;
    }
    return words;
}

} // namespace

std::string MGetSourceCommand(const std::string& dir, const std::vector<std::string>& patterns)
{
    // bash -c, not a pipe: scp reads its acknowledgements from the channel.
    const std::string script = "cd " + ShellQuote(dir) + " || exit 1; files=(); for f in" + PatternWords(patterns) +
                               "; do if [ -f \"$f\" ]; then files+=(\"$f\"); fi; done; "
                               "[ ${#files[@]} -eq 0 ] || exec scp -f -- \"${files[@]}\"";
    // The whole script is quoted once more to form the single argument of bash -c.
    return "bash -c " + ShellQuote(script);
}

std::string MakeDirCommand(const std::string& dir) { return "mkdir -p " + ShellQuote(dir) + " 2>&1"; }

std::string BjobsCommand(EJobType queue, const std::string& login, const std::string& installPath)
{
    const std::string user = ShellQuote(login);
    switch (queue) {
    case EJobType::JobTypeLSF: return "bjobs";
    case EJobType::JobTypeSLURM: return "squeue -h -o \\\"%.7i %.9P %.15j %.8u %.2t %.10M %.6D %R\\\" -u " + user;
    case EJobType::JobTypePBS: return "qstat -a -u " + user;
    case EJobType::JobTypeSGE: return "qstat -s a -u " + user;
    case EJobType::JobTypeNQS:
    case EJobType::JobTypeNQSII: return "qstat";
    case EJobType::JobTypeRun: return "ps uxf";
    // JM(Windows) has no queue command here; the list is read with cmd's type from a text file
    // under the install path.
    case EJobType::JobTypeJMWin: return "type \"" + installPath + "\\UserPref\\zelvanjm_joblist.txt\"";
    default: return {};
    }
}

std::string BkillCommand(EJobType queue, const std::string& jobID, const std::string& installPath)
{
    switch (queue) {
    case EJobType::JobTypeLSF: return "bkill " + jobID;
    case EJobType::JobTypeSLURM: return "scancel " + jobID;
    case EJobType::JobTypeRun: return KillProcessGroupCommand(jobID);
    case EJobType::JobTypeJMWin:
        return "echo " + jobID + " end > \"" + installPath + "\\zv_system\\JMQueue\\zelvanjm_status_1.txt\"";
    // PBS, SGE, NQS and any other queue not listed fall back to qdel.
    default: return "qdel " + jobID;
    }
}

std::string KillProcessGroupCommand(const std::string& pid)
{
    // Looks up the process group of pid and kills the whole group through its negative ID; grep -o
    // strips the padding that ps puts around the number.
    return "kill -- -$(ps -o pgid= " + pid + " | grep -o [0-9]*)";
}

std::string JobAliveCommand(EJobType queue, const std::string& jobID, const std::string& login)
{
    switch (queue) {
    // ps prints the PID while the process exists and nothing once it is gone.
    case EJobType::JobTypeRun: return "ps -o pid= -p " + jobID;
    case EJobType::JobTypeSLURM: return "squeue -h -o %t -j " + jobID + " 2>/dev/null";
    // qstat keeps a finished job listed for a while in state C; and a short
    // ID such as "2" must match the ID column only, not a node count.
    case EJobType::JobTypePBS:
        // awk compares the part of the first column before the first dot with that of jobID, so
        // "123.server" matches "123", and it skips rows whose tenth column is "C".
        return BjobsCommand(queue, login, "") + " 2>/dev/null | awk -v id=" + ShellQuote(jobID) +
               " '{ split($1, a, \".\"); split(id, b, \".\") } a[1] == b[1] && $10 != \"C\"'";
    // grep -w needs the ID to appear as a whole word, so "12" does not match inside "123".
    default: return BjobsCommand(queue, login, "") + " 2>/dev/null | grep -w -e " + ShellQuote(jobID);
    }
}

std::string TailCommand(ERemoteSolver solver, const std::string& file)
{
    using enum ERemoteSolver;
    const bool longLines = solver == SOLVER_DCDFTBMD || solver == SOLVER_GROMACS || solver == SOLVER_GROMACS_SEQ ||
                           solver == SOLVER_QE || solver == SOLVER_QE_NEB || solver == SOLVER_AKAIKKR;
    return std::string("tail -n ") + (longLines ? "9" : "3") + " " + ShellQuote(file);
}

bool IsValidJobID(const std::string& jobID)
{
    // Accepts, for example, "123", "123[]", "123[4]" and "123.host.domain"; spaces, quotes and
    // semicolons fail.
    static const std::regex kJobID(R"(^[0-9]+(\[[0-9]*\])?(\.[A-Za-z0-9_-]+)*$)");
    return std::regex_match(jobID, kJobID);
}

std::string SubmitCommandKeepingOutput(const RSubmitInput& input)
{
    // A background run writes its PID, taken from $!, to the file; queue submissions send both
    // stdout and stderr there with ">&".
    return GetSubmitCommand(input) + (input.m_queue == EJobType::JobTypeRun ? std::string(" echo $! > ") + kSubmitStdout
                                                                             : std::string(" >& ") + kSubmitStdout);
}

std::string JobIDOfSubmission(EJobType queue, const std::string& submitOutput)
{
    // For a background run the file holds only the PID, so trimming is enough; the other queues
    // parse their own output.
    return queue == EJobType::JobTypeRun ? std::string(TrimBlanks(submitOutput)) : ExtractJobID(queue, submitOutput);
}

bool IsPlainJobName(const std::string& name)
{
    // The first character cannot be "." or "-", so a name such as "-x" is refused.
    static const std::regex kName(R"(^[A-Za-z0-9_][A-Za-z0-9._-]*$)");
    return std::regex_match(name, kName);
}
