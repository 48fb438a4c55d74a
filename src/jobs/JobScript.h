#pragma once
#include "jobs/RemoteSolver.h"

#include <optional>
#include <string>
#include <vector>

// Queue systems of a server profile; the ordinals are stored in profiles.
enum class EJobType : int {
    JobTypeCygwin = 0,
    JobTypeRun = 1,
    JobTypePBS = 2,
    JobTypeLSF = 3,
    JobTypeST = 4,
    JobTypeSGE = 5,
    JobTypeSLURM = 6,
    JobTypeNQS = 7,
    JobTypeNQSII = 8,
    JobTypeJMWin = 9,
    JobTypeDummy = 10,
};

// "PBS", "SLURM", ...; "" after "ERROR: Invalid JobType" for one without text.
std::string JobTypeText(EJobType type);
// JobTypeCygwin after "Invalid scheduler name" for an unknown text.
EJobType JobTypeFromText(const std::string& text);
// The same without a message; nullopt for an unknown text.
std::optional<EJobType> FindJobType(const std::string& text);

// What the script aliases stand for in one job.
struct RJobAliases {
    std::string m_solver;
    int m_nProc = 1;
    int m_nThread = 1;
    std::string m_userID;
    std::string m_inputFile; // file name, no folder
    std::string m_projName;  // empty outside a project
    std::string m_workDir;   // name of the working folder; empty outside a project
};
// Every alias replaced, literally and in table order. Outside a project a
// text naming "%ZV_PROJ%" or "%ZV_PROJ_WORKDIR%" is refused: nullopt after
// "ERROR: Tried to replace <alias> with empty string.".
std::optional<std::string> ReplaceAlias(const std::string& text, const RJobAliases& aliases);
// Every line; nullopt on the first refusal.
std::optional<std::vector<std::string>> ReplaceAlias(const std::vector<std::string>& lines,
                                                     const RJobAliases& aliases);
// The file rewritten with its aliases replaced, in one step; false (file as
// it was) after a message when it cannot be read or written, or on a refusal.
bool ReplaceAliasInFile(const std::string& path, const RJobAliases& aliases);

// "Aliases available" and one line per alias with what it stands for.
std::string GetAliasHelpText();

// The login name reduced to letters, digits, "_" and "-"; "user" when none is left.
std::string GetUserID();
std::string GetUserID8(const std::string& userID);

// "PBS" -> "mpirun --hostfile $PBS_NODEFILE -n N ", "LSF"/"NQS" -> "mpirun.lsf ", others "mpirun -n N ".
std::string GetMPICommand(EJobType queue, int nProc);
std::vector<std::string> GetListOptionDefaultChoices();
// "#!/bin/bash" ... "pwd", "" for the queue.
std::vector<std::string> GetRemoteScriptHeader(EJobType queue);

// The job script's name: base + index for solvers that run several jobs in
// one folder, then ".pbs", ".sge", ".bat" (JM(Windows)) or ".sh".
std::string GetDefaultNameScriptFile(const std::string& base, ERemoteSolver solver, EJobType queue, int index);

// What a submission command is made of.
struct RSubmitInput {
    EJobType m_queue = EJobType::JobTypePBS;
    ERemoteSolver m_solver = ERemoteSolver::SOLVER_OTHER;
    std::string m_submitPath;   // put before qsub/sbatch/bsub
    std::string m_scriptBase;   // script name without extension
    std::string m_options;      // queue options, aliases replaced
    std::string m_userID;
    std::string m_inputFile;
    int m_index = -1;           // job index for the multi-job solvers
    int m_nParallel = 1;        // processes x threads (JM(Windows))
    std::string m_loginID;      // JM(Windows)
    std::string m_remoteDir;    // JM(Windows)
    std::string m_installPath;  // JM(Windows)
};
std::string GetSubmitCommand(const RSubmitInput& input);
// The job ID in what the submission printed; empty when there is none.
std::string ExtractJobID(EJobType queue, const std::string& submitOutput);

// "ERROR: The last character of the prefix must be a non-numeric character."
// and the other checks of the job setting dialog that need no server, in
// their order; empty when all pass.
std::string ValidateJobSetting(const std::string& prefix, const std::string& nProc, const std::string& nThread,
                               bool remote, const std::string& profile, bool inProject, EJobType queue);

// The solver-specific checks of a local job, after ValidateJobSetting.
struct RLocalJobCheck {
    std::string error;    // refuses the setting
    std::string question; // needs a Yes to go on
};
// GROMACS runs with one MPI process here; a GAMESS scan runs its points
// through the job manager, whose core limit must match the processes.
RLocalJobCheck CheckLocalJob(const std::string& solver, int nProc, bool scan, int jmMaxCores);
