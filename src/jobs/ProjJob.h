#pragma once
#include "jobs/Proj.h"

#include <functional>
#include <optional>
#include <string>

// A job's new working folder and name inside a project.
struct RProjJob {
    std::string m_workDir; // absolute path
    std::string m_jobName; // "Exec<n>"
};

// Where a new working folder joins the project: under a parent folder (the
// root when empty), as a further folder of an existing job (a new job when
// empty), at a position among the folders of its job.
struct RProjJobPlace {
    std::string m_parentWorkDir;
    std::string m_jobName;
    int m_jobOrder = 0;
};

// Creates the next working folder for solver, then writeFiles(folder) fills
// it (returning the names of the files it wrote, false after its own
// message); only then the folder and its job ("new") join the project, which
// is saved. A failure removes the folder and leaves the project as it was.
std::optional<RProjJob> CreateProjJob(TProj& proj, ERemoteSolver solver, const std::string& sOption,
                                      const RSpotJobSetting& setting,
                                      const std::function<bool(const std::string&, RSaveProjResult&)>& writeFiles,
                                      const RProjJobPlace& place = {});

// Starts a created job: through the job manager when viaJM, else at once by
// bash in the background, with its state written into the project as it
// runs and ends. False after a message.
bool StartProjJob(const TProj& proj, const RProjJob& job, int nProc, bool viaJM);

// Waits until the states of all the job's folders in the project file are
// "end" or "abort" (or the time-out passes: nullopt) and returns "abort"
// when any aborted, else "end".
std::optional<std::string> WaitProjJob(const std::string& sFileProj, const std::string& sJob, int timeoutSeconds);
