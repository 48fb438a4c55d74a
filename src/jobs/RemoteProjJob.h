#pragma once
#include "jobs/RemoteProfile.h"
#include "jobs/WorkDirNode.h"

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

// Where a project's remote job goes and what travels with it.
struct RRemoteJobPlan {
    TRemoteProfile m_profile;
    std::string m_job;          // "Exec<n>"
    std::string m_localDir;     // the working folder
    std::string m_remoteDir;    // the same folder on the server, ending in "/"
    std::string m_localScript;  // file name in the working folder
    std::string m_remoteScript; // the name the queue system wants
    RSubmitInput m_submit;
    std::vector<RJobFileInfo> m_send; // empty: every file of the working folder
    std::vector<RJobFileInfo> m_recv;
    bool m_getArchive = false;
    // What the job writes when its queue lets it go: END for a normal end.
    std::string m_statusFile = ".STATUS";
    // A job of several folders (a workflow): the folders after the first,
    // here and on the server, and the project's sequential runner, which
    // the submitted script runs from the project folder with m_chainArgs.
    // Every folder is sent and fetched whole.
    std::vector<std::pair<std::string, std::string>> m_laterDirs;
    std::string m_localProjDir;
    std::string m_remoteProjDir;
    std::vector<std::string> m_chainArgs;
};

// Reads the job's node, its setting and its profile; nullopt with error set.
std::optional<RRemoteJobPlan> PlanRemoteProjJob(const std::string& sFileProj, const std::string& sJob,
                                                const std::vector<TRemoteProfile>& profiles, std::string& error);

struct RRemoteFollowOptions {
    std::string m_knownHostsFile;            // empty: ~/.ssh/known_hosts
    const std::atomic<bool>* m_stop = nullptr; // set: kill the job in its queue and abort
    int m_retrySeconds = 1800;                // how long a lost server is tried again
    int m_maxPollSeconds = 30;
    std::function<void(const std::string&)> m_log;
};

// Sends the job's files, submits it (once: a job with an ID, or one whose
// submission left its output on the server, is never submitted again),
// follows it in its queue, fetches its results and writes each state into
// the project file: wait, run, calc_end, end or abort, and the fetch state.
// True when the job ended normally.
bool FollowRemoteProjJob(const std::string& sFileProj, const RRemoteJobPlan& plan, const RRemoteFollowOptions& options);

// The job ID recorded in the working folder; empty before submission.
std::string ReadRecordedJobID(const std::string& localDir);
inline constexpr const char* kJobIDFile = "remote_jobid.txt";
// The script a workflow job is submitted with, in its first folder.
std::string ChainScriptText(const RRemoteJobPlan& plan);
