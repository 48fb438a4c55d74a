#pragma once
#include <functional>
#include <string>
#include <vector>

class TWorkDirNode;

// The project's sequential runner: it runs the folders of a job of several
// steps one after another.
inline constexpr const char* kSeqJobScript = "run_seqjob.sh";

// Sets the state of the job named sJob in a project file ("wait", "run",
// "end", "abort") under the project lock, in every folder of the job; an
// aborted job's folders whose script got to its end (".STATUS" reads END)
// say "end". False with error set when the file cannot be read or written or
// holds no such job; the file is then unchanged.
bool SetProjJobStatus(const std::string& sFileProj, const std::string& sJob, const std::string& status,
                      std::string& error);
// Applies change to each node of job sJob under the project lock, then saves;
// like SetProjJobStatus otherwise.
bool UpdateProjJob(const std::string& sFileProj, const std::string& sJob,
                   const std::function<void(TWorkDirNode&)>& change, std::string& error);
// The job was set up to run on a remote server.
bool IsRemoteProjJob(const std::string& sFileProj, const std::string& sJob);
// The job's script as an absolute path; empty with error set when unknown.
std::string GetProjJobScript(const std::string& sFileProj, const std::string& sJob, std::string& error);
// What bash runs for the job: its script; for a job of several folders the
// project's sequential runner, then for each folder in job order its name,
// the name of the folder it continues from ("" for none) and its script.
// Empty with error set when unknown.
std::vector<std::string> GetProjJobCommand(const std::string& sFileProj, const std::string& sJob, std::string& error);
