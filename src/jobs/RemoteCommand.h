#pragma once
#include "jobs/JobScript.h"

#include <string>
#include <vector>

// The command texts sent to a server. Every file or folder name is quoted
// for the remote shell here; commands and options come from the user's profile.

// How ExecCommandOnDir treats error output: kept apart, merged, or alone.
enum class ERedirect { None = 0, Merge = 1, ErrorOnly = 2 };

// The command as it is sent: on a Unix server "export LANG=en_US; cd DIR;CMD",
// wrapped for the redirection, handed to bash whatever the login shell is;
// on a "JM(Windows)" server "cd DIR & CMD".
std::string CmdOnDir(const std::string& cmd, const std::string& dir, ERedirect redirect, EJobType queue);
// Prints 1 when path is a regular file (a folder with folder), else 2.
std::string FileExistsCommand(const std::string& path, bool folder);
// Sends the regular files of dir matching the patterns with "scp -f" (the
// sending side of scp), all through the one channel it runs on.
std::string MGetSourceCommand(const std::string& dir, const std::vector<std::string>& patterns);
// "mkdir -p DIR".
std::string MakeDirCommand(const std::string& dir);

// The job list, kill and process-group kill of a queue system.
std::string BjobsCommand(EJobType queue, const std::string& login, const std::string& installPath);
std::string BkillCommand(EJobType queue, const std::string& jobID, const std::string& installPath);
std::string KillProcessGroupCommand(const std::string& pid);
// Prints something while the job is still known to its queue, nothing after.
std::string JobAliveCommand(EJobType queue, const std::string& jobID, const std::string& login);
// "tail -n N file", N = 9 for the solvers with long progress lines, else 3.
std::string TailCommand(ERemoteSolver solver, const std::string& file);

// Where a submission leaves what it printed.
inline constexpr const char* kSubmitStdout = "submit_stdout.txt";
// The submission command with its answer kept in kSubmitStdout; a plain
// background run keeps its process ID there instead.
std::string SubmitCommandKeepingOutput(const RSubmitInput& input);
// The job ID in what the submission printed; empty when there is none.
std::string JobIDOfSubmission(EJobType queue, const std::string& submitOutput);

// A job or script name that a submission command may carry unquoted:
// letters, digits, ".", "_" and "-", not starting with "-" or ".".
bool IsPlainJobName(const std::string& name);

// A job ID as a queue prints it: digits, optionally followed by ".server"
// parts (PBS) or "[]" arrays; nothing a shell would read as syntax.
bool IsValidJobID(const std::string& jobID);
