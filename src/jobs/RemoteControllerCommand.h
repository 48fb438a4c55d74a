#pragma once
#include "jobs/JobScript.h"
#include "jobs/RemoteSolver.h"

#include <optional>
#include <string>
#include <vector>

// What the Job/Server controller window offers for a queue system and a
// solver, and the command texts it runs in the job's remote folder.

enum class ERemoteOp {
    Bjobs, Bjobsl, Bhosts, Lsload, Nodes, Bkill, Top, Ps, Psall, Bhist, Bmgroup, Bqueues, Thismonth, Uacct, Ls, Cat,
    Tail, Grep
};

struct RControllerOp {
    ERemoteOp m_op;
    std::string m_caption;
    bool m_needsJobID = false;
};

// The menu of a queue, in menu order: only the operations that queue has.
std::vector<RControllerOp> ControllerOps(EJobType queue);

struct RControllerContext {
    EJobType m_queue = EJobType::JobTypePBS;
    ERemoteSolver m_solver = ERemoteSolver::SOLVER_OTHER;
    std::string m_login;
    std::string m_installPath; // JM(Windows)
    std::string m_jobID;       // validated with IsValidJobID before it gets here
    std::string m_file;        // Cat, Tail, Grep
};

// The command of op; empty when the queue has none.
std::string ControllerCommand(ERemoteOp op, const RControllerContext& context);

// " (qsub)", " (sbatch)", " (bsub)", " (bash)": the submission tool shown in the menu; empty for others.
std::string SubmitToolCaption(EJobType queue);
// "Process" for "Run" (its jobs are process groups), else "Job".
std::string JobIDWord(EJobType queue);

// What a monitor action does with the files it fetched.
enum class EMonitorProgress {
    mpOpenLog = 0, mpPlotEnergy = 1, mpPlot1DRISMRMS = 2, mpPlot3DRISMRMS = 3, mpViewAnim = 4, mpViewMO = 5,
    mpViewHessian = 6, mpViewAnimOptIRC = 7, mpViewFreq = 8, mpImportArchive = 9, mpViewAnimOpt = 10,
    mpViewAnimNEB = 11, mpViewFreqRaman = 12, mpSaveXtc = 13, mpOpenOut = 14, mpOpenStdout = 15, mpOpenStderr = 16,
};

// The actions this program can carry out for the solver's jobs, in menu order.
std::vector<EMonitorProgress> MonitorActions(ERemoteSolver solver);
// "Get && " + what the action does.
std::string MonitorCaption(EMonitorProgress action);

// The log of a job: prefix + ".log" for Gaussian, GAMESS and MOPAC-like solvers, else ".out".
std::string JobLogFile(ERemoteSolver solver, const std::string& prefix);
// The remote file an action opens.
std::string MonitorFile(EMonitorProgress action, ERemoteSolver solver, const std::string& prefix);
// The patterns "Get All Files" fetches: the log, standard output and error, the solver's extras.
std::vector<std::string> GetAllPatterns(ERemoteSolver solver, const std::string& prefix);

// Packs the job folder (the current one, dir) as the end of its script would,
// and marks the job as ended; nullopt for "JM(Windows)".
std::optional<std::string> ForceFinalizeCommand(EJobType queue, ERemoteSolver solver, const std::string& prefix);
