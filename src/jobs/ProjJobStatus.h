#pragma once
#include <functional>
#include <string>

class TWorkDirNode;

// Sets the state of the job named sJob in a project file ("wait", "run",
// "end", "abort") under the project lock. False with error set when the file
// cannot be read or written or holds no such job; the file is then unchanged.
bool SetProjJobStatus(const std::string& sFileProj, const std::string& sJob, const std::string& status,
                      std::string& error);
// Applies change to the node of job sJob under the project lock, then saves;
// like SetProjJobStatus otherwise.
bool UpdateProjJob(const std::string& sFileProj, const std::string& sJob,
                   const std::function<void(TWorkDirNode&)>& change, std::string& error);
// The job was set up to run on a remote server.
bool IsRemoteProjJob(const std::string& sFileProj, const std::string& sJob);
// The job's script as an absolute path; empty with error set when unknown.
std::string GetProjJobScript(const std::string& sFileProj, const std::string& sJob, std::string& error);
