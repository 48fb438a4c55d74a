#include "jobs/RemoteControllerCommand.h"
#include "jobs/RemoteCommand.h"
#include "jobs/ShellQuote.h"

namespace {

using enum EJobType;

bool IsBatchQueue(EJobType q) { return q == JobTypePBS || q == JobTypeSGE || q == JobTypeNQS || q == JobTypeNQSII; }

// Whether the queue has the operation at all.
bool Offers(ERemoteOp op, EJobType q)
{
    switch (op) {
    case ERemoteOp::Bjobs:
    case ERemoteOp::Bkill:
    case ERemoteOp::Ls:
    case ERemoteOp::Cat:
    case ERemoteOp::Tail:
    case ERemoteOp::Grep: return true;
    case ERemoteOp::Bjobsl: return q == JobTypeLSF || IsBatchQueue(q);
    case ERemoteOp::Bhosts: return q == JobTypeLSF || q == JobTypeSLURM || (IsBatchQueue(q) && q != JobTypeNQSII);
    case ERemoteOp::Lsload: return q == JobTypeLSF || q == JobTypeSLURM || IsBatchQueue(q);
    case ERemoteOp::Nodes: return q == JobTypePBS || q == JobTypeSGE || q == JobTypeSLURM;
    case ERemoteOp::Top:
    case ERemoteOp::Ps:
    case ERemoteOp::Psall: return q != JobTypeJMWin;
    case ERemoteOp::Bhist:
    case ERemoteOp::Bmgroup:
    case ERemoteOp::Bqueues: return q == JobTypeLSF;
    case ERemoteOp::Thismonth:
    case ERemoteOp::Uacct: return q == JobTypeLSF || q == JobTypeSLURM;
    }
    return false;
}

struct RCaption {
    ERemoteOp op;
    const char* caption;
    bool needsJobID;
};

constexpr RCaption kOps[] = {
    {ERemoteOp::Bjobs, "List Submitted Jobs", false},
    {ERemoteOp::Bjobsl, "List Submitted Jobs in Detail", false},
    {ERemoteOp::Bhosts, "Show Information of Each Queues", false},
    {ERemoteOp::Lsload, "Show Usage of Each Queues", false},
    {ERemoteOp::Nodes, "Show Information of All Nodes", false},
    {ERemoteOp::Bkill, "Kill Submitted Job", true},
    {ERemoteOp::Top, "top", false},
    {ERemoteOp::Ps, "ps", false},
    {ERemoteOp::Psall, "ps (all users)", false},
    {ERemoteOp::Bhist, "bhist", true},
    {ERemoteOp::Bmgroup, "bmgroup", false},
    {ERemoteOp::Bqueues, "bqueues", false},
    {ERemoteOp::Thismonth, "thismonth", false},
    {ERemoteOp::Uacct, "uacct", false},
    {ERemoteOp::Ls, "ls", false},
    {ERemoteOp::Cat, "cat", false},
    {ERemoteOp::Tail, "tail", false},
    {ERemoteOp::Grep, "grep", false},
};

std::string DetailCommand(const RControllerContext& c)
{
    const std::string grepID = c.m_jobID.empty() ? "" : " | grep -e " + c.m_jobID;
    switch (c.m_queue) {
    case JobTypeLSF: return "bjobs -l";
    case JobTypePBS: return c.m_jobID.empty() ? "qstat -s" : "qstat -s" + grepID + " -e \"Job run\"";
    default: return "qstat -f" + grepID;
    }
}

std::string HostsCommand(EJobType q)
{
    switch (q) {
    case JobTypeLSF: return "bhosts";
    case JobTypePBS: return "qstat -Q";
    case JobTypeSGE: return "qhost -q";
    case JobTypeNQS: return "qstat -b";
    default: return "squeues";
    }
}

std::string WindowsOr(const RControllerContext& c, const std::string& windows, const std::string& unix)
{
    return c.m_queue == JobTypeJMWin ? windows : unix;
}

} // namespace

std::vector<RControllerOp> ControllerOps(EJobType queue)
{
    std::vector<RControllerOp> ops;
    for (const RCaption& row : kOps)
        if (Offers(row.op, queue)) ops.push_back({row.op, row.caption, row.needsJobID});
    return ops;
}

std::string ControllerCommand(ERemoteOp op, const RControllerContext& c)
{
    if (!Offers(op, c.m_queue)) return {};
    const std::string file = c.m_queue == JobTypeJMWin ? c.m_file : ShellQuote(c.m_file);
    switch (op) {
    case ERemoteOp::Bjobs: return BjobsCommand(c.m_queue, c.m_login, c.m_installPath);
    case ERemoteOp::Bjobsl: return DetailCommand(c);
    case ERemoteOp::Bhosts: return HostsCommand(c.m_queue);
    case ERemoteOp::Lsload:
        return c.m_queue == JobTypeLSF ? "lsload" : c.m_queue == JobTypeSLURM ? "sinfo -s" : "qstat";
    case ERemoteOp::Nodes:
        return c.m_queue == JobTypePBS ? "pbsnodes -a" : c.m_queue == JobTypeSGE ? "qhost" : "freenodes";
    case ERemoteOp::Bkill: return BkillCommand(c.m_queue, c.m_jobID, c.m_installPath);
    case ERemoteOp::Top: return "top -b -n 1 | head -n 15";
    case ERemoteOp::Ps: return "ps -f -u " + ShellQuote(c.m_login);
    case ERemoteOp::Psall: return "ps -eaf";
    case ERemoteOp::Bhist: return "bhist -l " + c.m_jobID;
    case ERemoteOp::Bmgroup: return "bmgroup";
    case ERemoteOp::Bqueues: return "bqueues";
    case ERemoteOp::Thismonth: return "/home1/share/bin/thismonth";
    case ERemoteOp::Uacct: return "/home1/share/bin/uacct";
    case ERemoteOp::Ls:
        if (c.m_queue == JobTypeJMWin) return "dir";
        return c.m_solver == ERemoteSolver::SOLVER_TURBOMOLE ? "ls -lt * */" : "ls -lt *";
    case ERemoteOp::Cat: return WindowsOr(c, "type " + file, "cat " + file);
    case ERemoteOp::Tail: {
        const std::string unix = TailCommand(c.m_solver, c.m_file);
        const std::string n = unix.substr(8, unix.find(' ', 8) - 8);
        return WindowsOr(c, "powershell \"Get-Content " + file + " | Select-Object -last " + n + "\"", unix);
    }
    case ERemoteOp::Grep: {
        const std::string pattern = c.m_solver == ERemoteSolver::SOLVER_GAMESS ? "EQUILIBRIUM" : "termination";
        return WindowsOr(c, "find \"" + pattern + "\" " + file, "grep -H \"" + pattern + "\" " + file);
    }
    }
    return {};
}

std::string SubmitToolCaption(EJobType queue)
{
    switch (queue) {
    case JobTypePBS:
    case JobTypeSGE:
    case JobTypeNQS:
    case JobTypeNQSII: return " (qsub)";
    case JobTypeSLURM: return " (sbatch)";
    case JobTypeLSF: return " (bsub)";
    case JobTypeRun: return " (bash)";
    default: return {};
    }
}

std::string JobIDWord(EJobType queue) { return queue == JobTypeRun ? "Process" : "Job"; }

namespace {

bool IsGaussian(ERemoteSolver s)
{
    using enum ERemoteSolver;
    return s == SOLVER_G98 || s == SOLVER_G03 || s == SOLVER_G09 || s == SOLVER_G16;
}

bool IsGromacs(ERemoteSolver s)
{
    using enum ERemoteSolver;
    return s == SOLVER_GROMACS || s == SOLVER_GROMACS_BAR || s == SOLVER_GROMACS_US || s == SOLVER_GROMACS_SEQ;
}

} // namespace

std::vector<EMonitorProgress> MonitorActions(ERemoteSolver solver)
{
    using enum EMonitorProgress;
    using enum ERemoteSolver;
    std::vector<EMonitorProgress> actions;
    if (IsGaussian(solver) || solver == SOLVER_GAMESS) actions = {mpOpenLog, mpViewAnimOpt, mpViewFreq};
    else if (solver == SOLVER_NWCHEM) actions = {mpOpenLog, mpViewAnimOpt};
    else if (IsGromacs(solver) || solver == SOLVER_LAMMPS || solver == SOLVER_DCDFTBMD) actions = {mpOpenLog};
    else if (solver == SOLVER_QE || solver == SOLVER_QE_NEB || solver == SOLVER_QE_PHONOPY)
        actions = {mpOpenLog, mpPlotEnergy};
    else if (solver != SOLVER_AKAIKKR) actions = {mpOpenLog, mpOpenOut};
    actions.insert(actions.end(), {mpOpenStdout, mpOpenStderr});
    return actions;
}

std::string MonitorCaption(EMonitorProgress action)
{
    using enum EMonitorProgress;
    const char* what = "";
    switch (action) {
    case mpOpenLog: what = "Open Log"; break;
    case mpPlotEnergy: what = "Plot Energy"; break;
    case mpViewAnim:
    case mpViewAnimOpt: what = "View Animation"; break;
    case mpViewFreq: what = "View IR Spectrum"; break;
    case mpOpenOut: what = "Open Output"; break;
    case mpOpenStdout: what = "Open Standard Output"; break;
    case mpOpenStderr: what = "Open Standard Error"; break;
    default: what = "Unsupported"; break;
    }
    return std::string("Get && ") + what;
}

std::string JobLogFile(ERemoteSolver solver, const std::string& prefix)
{
    using enum ERemoteSolver;
    if (solver == SOLVER_LAMMPS) return "lmp.log";
    const bool log = IsGaussian(solver) || solver == SOLVER_GAMESS || IsGromacs(solver);
    return prefix + (log ? ".log" : ".out");
}

std::string MonitorFile(EMonitorProgress action, ERemoteSolver solver, const std::string& prefix)
{
    switch (action) {
    case EMonitorProgress::mpOpenStdout: return "remotejob_stdout.txt";
    case EMonitorProgress::mpOpenStderr: return "remotejob_stderr.txt";
    case EMonitorProgress::mpOpenOut: return prefix + ".out";
    default: return JobLogFile(solver, prefix);
    }
}

std::vector<std::string> GetAllPatterns(ERemoteSolver solver, const std::string& prefix)
{
    using enum ERemoteSolver;
    std::vector<std::string> patterns = {JobLogFile(solver, prefix), "submit_stdout.txt", "remotejob_stdout*.txt",
                                         "remotejob_stderr*.txt"};
    if (IsGaussian(solver)) patterns.insert(patterns.end(), {prefix + ".fch", prefix + ".fchk"});
    if (solver == SOLVER_GAMESS) patterns.push_back(prefix + ".pun");
    if (solver == SOLVER_NWCHEM) patterns.push_back(prefix + ".movecs");
    if (solver == SOLVER_QE_NEB) patterns.insert(patterns.end(), {prefix + ".neb_epath", prefix + ".neb_*.xyz"});
    return patterns;
}

std::optional<std::string> ForceFinalizeCommand(EJobType queue, ERemoteSolver solver, const std::string& prefix)
{
    if (queue == JobTypeJMWin) return std::nullopt;
    const std::string archive = ShellQuote(prefix + "_after.zip");
    std::string copy;
    if (solver == ERemoteSolver::SOLVER_DCDFTBMD) copy = "cp ./dftb.out " + ShellQuote(prefix + ".dco") + ";";
    if (solver == ERemoteSolver::SOLVER_LAMMPS) copy = "cp ./lmp.log " + ShellQuote(prefix + ".log") + ";";
    // The archive is packed beside the folder's files, never into itself.
    return copy + "rm -f " + archive + "; zip -y " + archive + " -r . -x " + archive +
           " >/dev/null; echo END > .STATUS";
}
