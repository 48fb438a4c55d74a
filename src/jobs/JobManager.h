#pragma once
#include "jobs/JMQueue.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>

struct RJMConfig {
    std::string m_queueDir;
    int m_maxCores = 1;
    int m_idleSeconds = 30; // 0: exits as soon as nothing is left to do
};

// The local job manager: runs the requests of its queue folder in the order
// they arrived, each script by bash in a process group of its own, with at
// most m_maxCores processes at a time, and writes each project job's state
// into its project file. A request moves from "zelvanjm_<n>.que" to
// "zelvanjm_<n>.run" when it starts; the .run file also records the process,
// so a restarted manager finds the jobs of one that died and never starts
// them again. Malformed requests are logged and left where they are.
class TJobManager {
public:
    explicit TJobManager(RJMConfig config) : m_config(std::move(config)) {}
    // Returns when idle for m_idleSeconds; 0, or 1 when it could not watch
    // its folder. Returns 0 at once when another manager holds the folder.
    int Run();

private:
    struct RJob {
        int m_n = 0;
        RJMRequest m_request;
        pid_t m_pid = 0;          // process group leader once started
        long long m_startTime = 0; // of m_pid, from /proc, to tell it from a reused pid
        bool m_stopped = false;
        std::chrono::steady_clock::time_point m_killAt{};
        std::string m_folder;     // where the script runs
        bool m_remote = false;    // followed on a server; it writes its own states
    };

    void Log(const std::string& line) const;
    void Recover();
    void Scan();
    // A request file not yet found malformed.
    bool HasNewRequests() const;
    void HandleStops();
    void StartReady();
    bool Start(RJob& job);
    void Reap();
    void CheckOrphans();
    // status "" leaves the state the job wrote into its project itself.
    void Finish(RJob& job, const std::string& status);
    void SetStatus(const RJMRequest& request, const std::string& status) const;
    int UsedCores() const;
    int CoresOf(const RJob& job) const;

    RJMConfig m_config;
    std::deque<RJob> m_waiting;
    std::map<pid_t, RJob> m_running;
    std::map<pid_t, RJob> m_orphans; // started by a manager that died
    std::set<std::string> m_bad;     // name + mtime of requests already reported
    mutable std::ofstream m_log;
};
