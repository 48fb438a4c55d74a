#include "jobs/JobManager.h"
#include "jobs/ProjJobStatus.h"
#include "jobs/RemoteProfileFile.h"
#include "jobs/RemoteProjJob.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr auto kKillGrace = std::chrono::seconds(3);
constexpr auto kRemoteKillGrace = std::chrono::seconds(30);

// Field 22 of /proc/<pid>/stat: when the process started; 0 when it is gone.
long long ProcessStartTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return std::atoll(field.c_str());
    return 0;
}

bool IsZombieOrGone(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

std::string FileKey(const fs::path& file)
{
    std::error_code ec;
    const auto time = fs::last_write_time(file, ec);
    return file.filename().string() + "@" + std::to_string(time.time_since_epoch().count());
}

std::string ReadText(const fs::path& file)
{
    std::string text;
    ReadWholeFile(file.string(), text);
    return text;
}

// The child that follows a remote job: a stop request (SIGTERM) kills the
// job in its queue before the child ends.
std::atomic<bool> g_stopRemote{false};

int FollowInChild(const std::string& projFile, const RRemoteJobPlan& plan)
{
    signal(SIGTERM, [](int) { g_stopRemote = true; });
    RRemoteFollowOptions options;
    options.m_stop = &g_stopRemote;
    options.m_log = [](const std::string& line) {
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        std::printf("%s %s\n", stamp, line.c_str());
        std::fflush(stdout);
    };
    return FollowRemoteProjJob(projFile, plan, options) ? 0 : 1;
}

std::string StatusFileOf(const std::string& folder)
{
    std::string text = ReadText(fs::path(folder) / ".STATUS");
    return std::string(TrimBlanks(text));
}

// What bash runs for a request: its script, or its project job's command.
std::vector<std::string> CommandOf(const RJMRequest& request, std::string& error)
{
    if (request.IsProjectJob()) return GetProjJobCommand(request.m_path, request.m_job, error);
    return {request.m_path};
}

} // namespace

void TJobManager::Log(const std::string& line) const
{
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    if (!m_log.is_open()) m_log.open(fs::path(m_config.m_queueDir) / kJMLogFile, std::ios::app);
    m_log << stamp << " " << line << std::endl;
}

void TJobManager::SetStatus(const RJMRequest& request, const std::string& status) const
{
    if (!request.IsProjectJob()) return;
    std::string error;
    if (!SetProjJobStatus(request.m_path, request.m_job, status, error)) Log("ERROR: " + error);
}

int TJobManager::CoresOf(const RJob& job) const { return std::min(job.m_request.m_nProc, m_config.m_maxCores); }

int TJobManager::UsedCores() const
{
    int used = 0;
    for (const auto& [pid, job] : m_running) used += CoresOf(job);
    for (const auto& [pid, job] : m_orphans) used += CoresOf(job);
    return used;
}

void TJobManager::Recover()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_config.m_queueDir, ec)) {
        const std::optional<int> n = JMRequestNumber(entry.path().string(), ".run");
        if (!n) continue;
        std::istringstream lines(ReadText(entry.path()));
        std::string requestLine, pidLine, error;
        std::getline(lines, requestLine);
        std::getline(lines, pidLine);
        const std::optional<RJMRequest> request = ParseJMRequest(requestLine, error);
        if (!request) {
            Log("ERROR: " + entry.path().string() + ": " + error + "; left in place");
            continue;
        }
        RJob job;
        job.m_n = *n;
        job.m_request = *request;
        job.m_folder = fs::path(request->m_path).parent_path().string();
        job.m_remote = request->IsProjectJob() && IsRemoteProjJob(request->m_path, request->m_job);
        std::istringstream pidFields(pidLine);
        std::string word;
        long long pid = 0, start = 0;
        if (pidFields >> word >> pid >> start >> std::ws && word == "pid") {
            std::getline(pidFields, job.m_folder);
            if (pid > 0 && ProcessStartTime(static_cast<pid_t>(pid)) == start && !IsZombieOrGone(static_cast<pid_t>(pid))) {
                job.m_pid = static_cast<pid_t>(pid);
                job.m_startTime = start;
                Log("Watching " + entry.path().filename().string() + " (pid " + std::to_string(pid) +
                    ") left running by an earlier job manager");
                m_orphans.emplace(job.m_pid, job);
                continue;
            }
        }
        // A remote job's follower is simply started again: it takes up the
        // job by its recorded ID and never submits it twice.
        if (job.m_remote) {
            std::error_code renamed;
            fs::rename(entry.path(), JMRequestFile(m_config.m_queueDir, *n), renamed);
            Log("Following the remote job of " + entry.path().filename().string() + " again");
            continue;
        }
        // Its process is gone and nobody saw it end: only a script that
        // reported its end counts as ended. Never started again.
        Log("Job of " + entry.path().filename().string() + " ended while no job manager watched it");
        Finish(job, StatusFileOf(job.m_folder) == "END" ? "end" : "abort");
    }
}

void TJobManager::Scan()
{
    struct RFound {
        fs::file_time_type time;
        int n;
        fs::path path;
    };
    std::vector<RFound> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_config.m_queueDir, ec)) {
        const std::optional<int> n = JMRequestNumber(entry.path().string());
        if (!n) continue;
        const bool known = std::any_of(m_waiting.begin(), m_waiting.end(), [&](const RJob& j) { return j.m_n == *n; });
        if (known || m_bad.count(FileKey(entry.path()))) continue;
        found.push_back({fs::last_write_time(entry.path(), ec), *n, entry.path()});
    }
    std::sort(found.begin(), found.end(), [](const RFound& a, const RFound& b) {
        return a.time != b.time ? a.time < b.time : a.n < b.n;
    });
    for (const RFound& f : found) {
        std::string error;
        const std::string text = ReadText(f.path);
        const std::optional<RJMRequest> request = ParseJMRequest(text.substr(0, text.find('\n')), error);
        const std::vector<std::string> command = request ? CommandOf(*request, error) : std::vector<std::string>();
        if (command.empty()) {
            Log("ERROR: " + f.path.string() + ": " + error + "; left in place, not run");
            m_bad.insert(FileKey(f.path));
            continue;
        }
        RJob job;
        job.m_n = f.n;
        job.m_request = *request;
        job.m_folder = fs::path(command.front()).parent_path().string();
        std::string line = FormatJMRequest(*request);
        line.pop_back();
        Log("Queued " + f.path.filename().string() + ": " + line);
        SetStatus(*request, "wait");
        m_waiting.push_back(std::move(job));
    }
}

bool TJobManager::HasNewRequests() const
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_config.m_queueDir, ec))
        if (JMRequestNumber(entry.path().string()) && !m_bad.count(FileKey(entry.path()))) return true;
    return false;
}

void TJobManager::HandleStops()
{
    const fs::path file = fs::path(m_config.m_queueDir) / kJMStatusFile;
    const fs::path taken = fs::path(m_config.m_queueDir) / "zelvanjm_status_taken.txt";
    std::error_code ec;
    fs::rename(file, taken, ec);
    if (ec) return;
    std::istringstream lines(ReadText(taken));
    fs::remove(taken, ec);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<RJMStopRequest> stop = ParseJMStopLine(line);
        if (!stop) {
            if (!TrimBlanks(line).empty()) Log("ERROR: not a stop request: " + line);
            continue;
        }
        const auto matches = [&](const RJob& j) {
            return j.m_request.m_job == stop->m_job && j.m_request.m_path == stop->m_projFile;
        };
        bool found = false;
        for (auto* jobs : {&m_running, &m_orphans})
            for (auto& [pid, job] : *jobs)
                if (matches(job) && !job.m_stopped) {
                    job.m_stopped = true;
                    // A remote job is killed in its queue first, over the network.
                    job.m_killAt = std::chrono::steady_clock::now() + (job.m_remote ? kRemoteKillGrace : kKillGrace);
                    kill(-pid, SIGTERM);
                    Log("Stopping " + stop->m_job + " (process group " + std::to_string(pid) + ")");
                    found = true;
                }
        const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), matches);
        if (waiting != m_waiting.end()) {
            fs::remove(JMRequestFile(m_config.m_queueDir, waiting->m_n), ec);
            SetStatus(waiting->m_request, "abort");
            Log("Removed waiting job " + stop->m_job);
            m_waiting.erase(waiting);
            found = true;
        }
        if (!found) Log("No job " + stop->m_job + " of " + stop->m_projFile + " to stop");
    }
}

bool TJobManager::Start(RJob& job)
{
    const std::string que = JMRequestFile(m_config.m_queueDir, job.m_n);
    const std::string run = JMRequestFile(m_config.m_queueDir, job.m_n, ".run");
    if (renameat2(AT_FDCWD, que.c_str(), AT_FDCWD, run.c_str(), RENAME_NOREPLACE) != 0) {
        Log("ERROR: cannot take " + que + ": " + std::strerror(errno));
        return false;
    }
    std::string error;
    const std::vector<std::string> command = CommandOf(job.m_request, error);
    if (command.empty()) {
        Log("ERROR: " + error);
        Finish(job, "abort");
        return false;
    }
    const std::string folder = fs::path(command.front()).parent_path().string();
    std::vector<std::string> args{"bash"};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::optional<RRemoteJobPlan> remote;
    if (job.m_request.IsProjectJob() && IsRemoteProjJob(job.m_request.m_path, job.m_request.m_job)) {
        const std::optional<std::vector<TRemoteProfile>> profiles = ReadUserProfiles();
        if (profiles) remote = PlanRemoteProjJob(job.m_request.m_path, job.m_request.m_job, *profiles, error);
        if (!remote) {
            Log("ERROR: " + (error.empty() ? std::string("cannot read the server profiles") : error));
            Finish(job, "abort");
            return false;
        }
    }
    // A remote job's own output names are fetched from the server.
    const std::string out = (fs::path(folder) / (remote ? "remote_follow.log" : "remotejob_stdout.txt")).string();
    const std::string err = (fs::path(folder) / (remote ? "remote_follow.log" : "remotejob_stderr.txt")).string();
    const pid_t pid = fork();
    if (pid < 0) {
        Log(std::string("ERROR: cannot start a process: ") + std::strerror(errno));
        Finish(job, "abort");
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (o < 0 || e < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (remote) _exit(FollowInChild(job.m_request.m_path, *remote));
        execv("/bin/bash", argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    job.m_pid = pid;
    job.m_startTime = ProcessStartTime(pid);
    job.m_folder = folder;
    job.m_remote = remote.has_value();
    WriteFileAtomically(run, FormatJMRequest(job.m_request) + "pid " + std::to_string(pid) + " " +
                                 std::to_string(job.m_startTime) + " " + folder + "\n");
    if (!job.m_remote) SetStatus(job.m_request, "run");
    Log("Started zelvanjm_" + std::to_string(job.m_n) + " as process group " + std::to_string(pid));
    m_running.emplace(pid, job);
    return true;
}

void TJobManager::StartReady()
{
    while (!m_waiting.empty()) {
        RJob& next = m_waiting.front();
        const bool idle = m_running.empty() && m_orphans.empty();
        if (!idle && UsedCores() + CoresOf(next) > m_config.m_maxCores) return;
        RJob job = std::move(next);
        m_waiting.pop_front();
        Start(job);
    }
}

void TJobManager::Finish(RJob& job, const std::string& status)
{
    std::error_code ec;
    fs::remove(JMRequestFile(m_config.m_queueDir, job.m_n, ".run"), ec);
    if (!status.empty()) SetStatus(job.m_request, status);
    Log("Job zelvanjm_" + std::to_string(job.m_n) + " " + status);
}

void TJobManager::Reap()
{
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        const auto it = m_running.find(pid);
        if (it == m_running.end()) continue;
        RJob job = std::move(it->second);
        m_running.erase(it);
        // What the leader left behind in its group goes with a stopped job.
        if (job.m_stopped) kill(-pid, SIGKILL);
        const bool ok = !job.m_stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        Finish(job, ok ? "end" : "abort");
    }
}

void TJobManager::CheckOrphans()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_orphans.begin(); it != m_orphans.end();) {
        RJob& job = it->second;
        if (ProcessStartTime(job.m_pid) != job.m_startTime || IsZombieOrGone(job.m_pid)) {
            if (job.m_stopped) kill(-job.m_pid, SIGKILL);
            // A remote job's follower wrote its state itself.
            if (job.m_remote && !job.m_stopped) Finish(job, "");
            else Finish(job, !job.m_stopped && StatusFileOf(job.m_folder) == "END" ? "end" : "abort");
            it = m_orphans.erase(it);
            continue;
        }
        if (job.m_stopped && now >= job.m_killAt) kill(-job.m_pid, SIGKILL);
        ++it;
    }
    for (auto& [pid, job] : m_running)
        if (job.m_stopped && now >= job.m_killAt) kill(-pid, SIGKILL);
}

int TJobManager::Run()
{
    std::error_code ec;
    fs::create_directories(m_config.m_queueDir, ec);
    const std::string lockFile = (fs::path(m_config.m_queueDir) / "zelvanjm.lock").string();
    const int lockFd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) return 0; // another manager serves the folder

    const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notify < 0 || inotify_add_watch(notify, m_config.m_queueDir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        Log("ERROR: cannot watch " + m_config.m_queueDir);
        return 1;
    }
    sigset_t childSignals;
    sigemptyset(&childSignals);
    sigaddset(&childSignals, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignals, nullptr);
    const int signals = signalfd(-1, &childSignals, SFD_CLOEXEC | SFD_NONBLOCK);

    Log("Job manager started (" + std::to_string(m_config.m_maxCores) + " cores)");
    Recover();
    auto lastBusy = std::chrono::steady_clock::now();
    bool folderChanged = true;
    for (;;) {
        // The folder is read again only when something arrived in it.
        if (folderChanged) {
            Scan();
            HandleStops();
        }
        StartReady();
        const bool busy = !m_running.empty() || !m_orphans.empty() || !m_waiting.empty();
        const auto now = std::chrono::steady_clock::now();
        if (busy) lastBusy = now;
        const auto idleLeft = std::chrono::seconds(m_config.m_idleSeconds) - (now - lastBusy);
        if (!busy && idleLeft <= std::chrono::milliseconds(0)) {
            // A manager started while this one was deciding to go found the
            // lock taken and left: look once more with the lock let go.
            flock(lockFd, LOCK_UN);
            if (!HasNewRequests() || flock(lockFd, LOCK_EX | LOCK_NB) != 0) break;
            folderChanged = true;
            continue;
        }
        // Jobs of another manager and pending kills are checked twice a
        // second; everything else wakes the manager through its descriptors.
        int timeoutMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(idleLeft).count());
        const bool stopping = std::any_of(m_running.begin(), m_running.end(), [](const auto& j) { return j.second.m_stopped; });
        if (!m_orphans.empty() || stopping) timeoutMs = 500;
        if (busy && m_orphans.empty() && !stopping) timeoutMs = -1;
        pollfd fds[2] = {{notify, POLLIN, 0}, {signals, POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        // Only requests and stop lines count; the manager's own .run files
        // and log change the folder too.
        alignas(inotify_event) char buffer[4096];
        folderChanged = false;
        for (ssize_t n; (n = read(notify, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? event->name : "";
                if ((event->mask & IN_Q_OVERFLOW) || JMRequestNumber(name) || name == kJMStatusFile)
                    folderChanged = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        signalfd_siginfo info;
        while (read(signals, &info, sizeof info) > 0) {
        }
        Reap();
        CheckOrphans();
    }
    Log("Job manager exits: idle");
    close(signals);
    close(notify);
    close(lockFd);
    return 0;
}
