#pragma once
#include <string>

// Sets the state of the job named sJob in a project file ("wait", "run",
// "end", "abort") under the project lock. False with error set when the file
// cannot be read or written or holds no such job; the file is then unchanged.
bool SetProjJobStatus(const std::string& sFileProj, const std::string& sJob, const std::string& status,
                      std::string& error);
// The job's script as an absolute path; empty with error set when unknown.
std::string GetProjJobScript(const std::string& sFileProj, const std::string& sJob, std::string& error);
