/*
 * Runs one project job on a remote server. PlanRemoteProjJob reads the project file, the job's
 * node and setting, and the matching profile into an RRemoteJobPlan. FollowRemoteProjJob hands
 * that plan to a TFollower, whose Run writes a workflow script if one is needed, sends the files,
 * submits the job, polls the queue, fetches the results and records each state in the project
 * file. Every network step goes through Retry, which reconnects the follower's single
 * TRemoteSession after a lost connection. The job ID file in the working folder lets a restarted
 * follower skip sending and submitting and resume polling.
 */
#include "jobs/RemoteProjJob.h"
#include "jobs/RemoteArchive.h"
#include "jobs/Proj.h"
#include "jobs/ProjJobStatus.h"
#include "jobs/ProjPaths.h"
#include "jobs/RemoteCommand.h"
#include "jobs/RemoteSession.h"
#include "jobs/ShellQuote.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The script and the state file of a workflow job, in its first folder.
constexpr const char* kChainScriptBase = "seqjob";
// The chain script writes RUN, END or ABORT here, in the first folder, and Poll reads it through
// m_statusFile.
constexpr const char* kChainStatusFile = ".STATUS_SEQ";

// Every regular file of the folder but the hidden ones and except.
std::vector<RJobFileInfo> FilesOf(const std::string& dir, const std::string& except)
{
    std::vector<RJobFileInfo> files;
    // A folder that cannot be opened leaves ec set and yields an empty list instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Each file keeps its own name on the server and is not marked as a log file.
        if (entry.is_regular_file() && name[0] != '.' && name != except) files.push_back({name, name, false});
    }
    return files;
}

// When true, whole folders are fetched and the fetch state becomes "all" rather than "part".
bool FetchesAll(const RRemoteJobPlan& plan) { return plan.m_getArchive || !plan.m_chainArgs.empty(); }

// Holds one plan and one session for a single Run; m_jobID is filled from the working folder or by
// Submit and is read by Poll and Kill.
class TFollower {
public:
    TFollower(const std::string& sFileProj, const RRemoteJobPlan& plan, const RRemoteFollowOptions& options)
        : m_file(sFileProj), m_plan(plan), m_options(options), m_session(plan.m_profile, options.m_knownHostsFile)
    {
    }
    bool Run();

private:
    void Log(const std::string& line) const
    {
        if (m_options.m_log) m_options.m_log(line);
    }
    // A null m_stop means the follower can never be stopped from outside.
    bool Stopped() const { return m_options.m_stop && *m_options.m_stop; }
    void Sleep(int seconds) const
    {
        // Sleeps in 100 ms slices so a stop request ends the wait within about 0.1 s; 4 seconds is
        // at most 40 slices.
        for (int i = 0; i < seconds * 10 && !Stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Runs step until it succeeds; a lost connection is tried again with
    // growing pauses, a permanent failure or the time limit ends it.
    bool Retry(const std::string& what, const std::function<bool()>& step);
    void SetState(const std::string& status, const std::string& fetch = {});
    bool SendFiles(const std::string& localDir, const std::string& remoteDir, const std::vector<RJobFileInfo>& files);
    bool Send();
    bool Submit();
    // "": still queued or running; else what .STATUS held when the job left its queue.
    std::optional<std::string> Poll(bool& running);
    bool FetchFolder(const std::string& local, const std::string& remote, bool all);
    bool Fetch();
    void Kill();

    std::string m_file;
    const RRemoteJobPlan& m_plan;
    const RRemoteFollowOptions& m_options;
    TRemoteSession m_session;
    std::string m_jobID;
};

// The deadline is fixed once, so time spent inside failing steps counts too; pauses run 1, 2, 4,
// 8, 16, 32, 60, 60 s.
bool TFollower::Retry(const std::string& what, const std::function<bool()>& step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_options.m_retrySeconds);
    for (int pause = 1;; pause = std::min(pause * 2, 60)) {
        if (step()) return true;
        // A step that failed because of a stop ends quietly, without an error line.
        if (Stopped()) return false;
        Log("ERROR: " + what + ": " + m_session.GetLastError());
        if (m_session.LastErrorIsPermanent() || std::chrono::steady_clock::now() >= deadline) return false;
        // Dropping the connection makes the next step's SCP_Init connect afresh instead of reusing
        // a broken client.
        m_session.Disconnect();
        Log("Trying again in " + std::to_string(pause) + " s");
        Sleep(pause);
    }
}

void TFollower::SetState(const std::string& status, const std::string& fetch)
{
    std::string error;
    // An empty fetch leaves the node's earlier fetch status as it was.
    const bool ok = UpdateProjJob(m_file, m_plan.m_job, [&](TWorkDirNode& node) {
        node.m_sJobStatus = status;
        if (!fetch.empty()) node.m_sFetchStatus = fetch;
    }, error);
    // A failed project update is only logged; the caller goes on with the job.
    Log(ok ? m_plan.m_job + ": " + status : "ERROR: " + error);
}

bool TFollower::SendFiles(const std::string& localDir, const std::string& remoteDir,
                          const std::vector<RJobFileInfo>& files)
{
    // Names are appended directly, so remoteDir must end in "/". The first failed file stops the
    // loop, and a retry sends every file again.
    if (!m_session.MakeDir(remoteDir)) return false;
    for (const RJobFileInfo& f : files)
        if (!m_session.SCP_Send((fs::path(localDir) / f.m_sLocalFile).string(), remoteDir + f.m_sRemoteFile))
            return false;
    return true;
}

bool TFollower::Send()
{
    // For a workflow, the sequential runner goes to the project folder and each later folder is
    // sent whole.
    if (!m_plan.m_chainArgs.empty()) {
        if (!SendFiles(m_plan.m_localProjDir, m_plan.m_remoteProjDir, {{kSeqJobScript, kSeqJobScript, false}}))
            return false;
        for (const auto& [local, remote] : m_plan.m_laterDirs)
            if (!SendFiles(local, remote, FilesOf(local, {}))) return false;
    }
    std::vector<RJobFileInfo> files =
        m_plan.m_send.empty() ? FilesOf(m_plan.m_localDir, m_plan.m_localScript) : m_plan.m_send;
    files.push_back({m_plan.m_localScript, m_plan.m_remoteScript, false});
    if (!SendFiles(m_plan.m_localDir, m_plan.m_remoteDir, files)) return false;
    // The queue system must be able to execute the script; only whether the command ran matters,
    // not its output.
    return m_session.ExecCommandOnDir("chmod a+x " + ShellQuote(m_plan.m_remoteScript), m_plan.m_remoteDir).has_value();
}

bool TFollower::Submit()
{
    const EJobType queue = m_plan.m_profile.GetQueue();
    // A submission whose answer was lost left its output behind: take the
    // ID from there rather than submitting a second job.
    const std::string stdoutPath = m_plan.m_remoteDir + kSubmitStdout;
    const std::optional<std::string> exists =
        m_session.ExecCommandOnDir(FileExistsCommand(kSubmitStdout, false), m_plan.m_remoteDir, ERedirect::Merge);
    if (!exists) return false;
    // Any answer but "1" counts as no earlier output, so a retry after a lost submission answer
    // goes straight to reading the ID.
    if (TrimBlanks(*exists) != "1") {
        const std::string command = SubmitCommandKeepingOutput(m_plan.m_submit);
        // The command is also kept locally in submit_command.txt.
        WriteFileAtomically((fs::path(m_plan.m_localDir) / "submit_command.txt").string(), command + "\n");
        Log("Submission command for " + m_plan.m_profile.sName + ":");
        Log(command);
        if (!m_session.ExecCommandOnDir(command, m_plan.m_remoteDir)) return false;
    }
    const std::optional<std::string> out =
        m_session.ExecCommandOnDir(std::string("cat ") + kSubmitStdout, m_plan.m_remoteDir, ERedirect::Merge);
    if (!out) return false;
    const std::string id = JobIDOfSubmission(queue, *out);
    if (!IsValidJobID(id)) {
        m_jobID.clear();
        Log("ERROR: Failed to obtain Job ID from standard output of submission command (" +
            std::string(TrimBlanks(*out)) + ")");
        // Returning true stops Retry from submitting again; Run sees the empty m_jobID and aborts.
        return true;
    }
    m_jobID = id;
    WriteFileAtomically((fs::path(m_plan.m_localDir) / kJobIDFile).string(), id + "\n");
    Log("Job ID: " + id);
    return true;
}

std::optional<std::string> TFollower::Poll(bool& running)
{
    const std::string marker = "--zv-queue--";
    // The bare echo puts the marker on its own line even when the status file lacks a final
    // newline. Text before the marker is the status; text after it is the queue's answer.
    const std::string command = "cat " + ShellQuote(m_plan.m_statusFile) + " 2>/dev/null; echo; echo " + marker + "; " +
                                JobAliveCommand(m_plan.m_profile.GetQueue(), m_jobID, m_plan.m_profile.sLoginID);
    const std::optional<std::string> out = m_session.ExecCommandOnDir(command, m_plan.m_remoteDir);
    if (!out) return std::nullopt;
    const size_t at = out->find(marker);
    // A missing marker is treated like a failed command, so Retry polls again.
    if (at == std::string::npos) return std::nullopt;
    const std::string status(TrimBlanks(out->substr(0, at)));
    const bool alive = !TrimBlanks(out->substr(at + marker.size())).empty();
    running = status == "RUN";
    // Example: "RUN", then the marker, then a queue line gives running true and "". An empty queue
    // answer with no status file gives "NONE".
    return alive ? std::string() : (status.empty() ? std::string("NONE") : status);
}

bool TFollower::FetchFolder(const std::string& local, const std::string& remote, bool all)
{
    if (all) {
        // The "*" pattern fetches every file of the folder.
        if (!m_session.SCP_MGet(remote, local, {"*"})) return false;
    } else {
        for (const RJobFileInfo& f : m_plan.m_recv) {
            // Only receive entries flagged as log files are fetched one by one, and each must
            // arrive.
            if (!f.m_bLogFile) continue;
            if (!m_session.SCP_Recv(remote + f.m_sRemoteFile, (fs::path(local) / f.m_sLocalFile).string())) {
                Log("ERROR: Failed to get " + f.m_sRemoteFile + " from the remote server. " +
                    "If the job has been already aborted, go to [Job]-[Force Job Finalization] and try again.");
                return false;
            }
        }
        if (!m_session.SCP_MGet(remote, local, {kSubmitStdout, "remotejob_stdout*.txt", "remotejob_stderr*.txt"}))
            return false;
    }
    // Job archives are fetched in both modes.
    return FetchJobArchives(m_session, remote, local, [this](const std::string& line) { Log(line); });
}

bool TFollower::Fetch()
{
    if (!FetchFolder(m_plan.m_localDir, m_plan.m_remoteDir, FetchesAll(m_plan))) return false;
    // Later workflow folders are always fetched whole.
    for (const auto& [local, remote] : m_plan.m_laterDirs)
        if (!FetchFolder(local, remote, true)) return false;
    return true;
}

void TFollower::Kill()
{
    // Without an ID there is nothing in a queue to kill; the kill command's result is not checked.
    if (m_jobID.empty()) return;
    const TRemoteProfile& p = m_plan.m_profile;
    Log("> " + BkillCommand(p.GetQueue(), m_jobID, p.sZVPath));
    m_session.ExecCommandOnDir(BkillCommand(p.GetQueue(), m_jobID, p.sZVPath), m_plan.m_remoteDir, ERedirect::Merge);
}

bool TFollower::Run()
{
    // A recorded ID means the job was already submitted, so sending and submitting are skipped.
    m_jobID = ReadRecordedJobID(m_plan.m_localDir);
    if (m_jobID.empty() && !m_plan.m_chainArgs.empty() &&
        !WriteFileAtomically((fs::path(m_plan.m_localDir) / m_plan.m_localScript).string(), ChainScriptText(m_plan))) {
        Log("ERROR: Failed to write " + m_plan.m_localScript + " in " + m_plan.m_localDir);
        SetState("abort");
        return false;
    }
    if (m_jobID.empty()) {
        Log("send files");
        if (!Retry("send files", [&] { return Send(); })) {
            SetState("abort");
            return false;
        }
        Log("(done.)");
        // Checking for a stop before submitting keeps a stopped follower from starting a job it
        // would then have to kill.
        if (Stopped() || !Retry("submit", [&] { return Submit(); }) || m_jobID.empty()) {
            SetState("abort");
            return false;
        }
    }
    SetState("wait");
    std::string last = "wait";
    std::optional<std::string> ended;
    // Poll pauses double up to m_maxPollSeconds, with a floor of 1, and drop back to 1 when the
    // job starts running. With 30 they run 1, 2, 4, 8, 16, 30, 30.
    for (int pause = 1; !ended;) {
        if (Stopped()) {
            Kill();
            SetState("abort");
            return false;
        }
        bool running = false;
        std::optional<std::string> status;
        if (!Retry("poll", [&] { return (status = Poll(running)).has_value(); })) {
            SetState("abort");
            return false;
        }
        // A non-empty status means the job has left its queue; it is "NONE" when the status file
        // was empty or absent.
        if (!status->empty()) ended = status;
        else if (running && last != "run") {
            SetState(last = "run");
            pause = 1;
        }
        if (!ended) {
            Sleep(pause);
            pause = std::min(pause * 2, std::max(1, m_options.m_maxPollSeconds));
        }
    }
    // Only END and CALC_END count as a normal end; ABORT, NONE or anything else leads to "abort".
    const bool normal = *ended == "END" || *ended == "CALC_END";
    if (*ended == "CALC_END") SetState("calc_end");
    Log("get files");
    // A job that did not end normally may lack its logs: what is there is
    // fetched once rather than waited for.
    const bool fetched = normal ? Retry("get files", [&] { return Fetch(); }) : Fetch();
    Log(fetched ? "(done.)" : "(cancelled.)");
    // The fetch state is "no" when fetching failed, otherwise "all" or "part" according to
    // FetchesAll.
    const std::string fetch = !fetched ? "no" : (FetchesAll(m_plan) ? "all" : "part");
    SetState(normal && fetched ? "end" : "abort", fetch);
    return normal && fetched;
}

} // namespace

// An unreadable file or text that is not a valid ID gives "", so Run treats the job as not yet
// submitted.
std::string ReadRecordedJobID(const std::string& localDir)
{
    std::string text;
    if (!ReadWholeFile((fs::path(localDir) / kJobIDFile).string(), text)) return {};
    const std::string id(TrimBlanks(text));
    return IsValidJobID(id) ? id : std::string();
}

std::optional<RRemoteJobPlan> PlanRemoteProjJob(const std::string& sFileProj, const std::string& sJob,
                                                const std::vector<TRemoteProfile>& profiles, std::string& error)
{
    TProj proj;
    if (!proj.ReadFile(sFileProj)) {
        error = "cannot read the project file " + sFileProj;
        return std::nullopt;
    }
    // A job of several folders runs as one submission from its first folder.
    const std::vector<std::string> command = GetProjJobCommand(sFileProj, sJob, error);
    if (command.empty()) return std::nullopt;
    const bool chain = command.size() > 1;
    const TWorkDirNode* node = nullptr;
    for (const TWorkDirNode* n : proj.GetRootNode().GetAllNodes())
        if (n->m_sJobName == sJob && n->m_ParentNode && (!chain || n->m_sName == command[1])) node = n;
    const std::optional<RSpotJobSetting> setting = proj.GetSpotJobSetting(sJob);
    if (!node || !setting) {
        error = "the project " + sFileProj + " has no job " + sJob;
        return std::nullopt;
    }
    const auto profile = std::find_if(profiles.begin(), profiles.end(),
                                      [&](const TRemoteProfile& p) { return p.sName == setting->m_sProfile; });
    if (profile == profiles.end()) {
        error = "ERROR: Could not get remote profile " + setting->m_sProfile;
        return std::nullopt;
    }
    // An empty or unsafe script name is rejected, since it becomes part of local and remote paths.
    if (!IsSafePathComponent(node->m_sJobScript)) {
        error = "the job " + sJob + " of " + sFileProj + " has no script";
        return std::nullopt;
    }
    RRemoteJobPlan plan;
    plan.m_profile = *profile;
    plan.m_job = sJob;
    plan.m_localDir = proj.GetAbsPathWorkDir(node->m_sName);
    RJobAliases aliases;
    aliases.m_solver = setting->m_sSolver;
    aliases.m_nProc = std::max(1, setting->m_nProc);
    // Process and thread counts are raised to at least 1, so m_nParallel is at least 1; 4
    // processes and 2 threads give 8.
    aliases.m_nThread = std::max(1, setting->m_nThread);
    aliases.m_userID = GetUserID();
    aliases.m_inputFile = node->m_sJobInCoord;
    aliases.m_projName = proj.GetProjName();
    aliases.m_workDir = node->m_sName;
    plan.m_remoteDir = profile->GetRemoteWorkDirProj(aliases);
    if (plan.m_remoteDir.empty()) {
        error = "cannot name the remote folder of " + sJob;
        return std::nullopt;
    }
    const EJobType queue = profile->GetQueue();
    // The remote script name is built from the local script's stem: "run.sh" gives base "run".
    const std::string base = fs::path(node->m_sJobScript).stem().string();
    plan.m_localScript = node->m_sJobScript;
    plan.m_remoteScript = GetDefaultNameScriptFile(base, node->m_Solver, queue, -1);
    plan.m_submit.m_queue = queue;
    plan.m_submit.m_solver = node->m_Solver;
    plan.m_submit.m_submitPath = profile->sSubmitPath;
    plan.m_submit.m_scriptBase = base;
    plan.m_submit.m_options = profile->GetParam2nd(aliases);
    plan.m_submit.m_userID = aliases.m_userID;
    plan.m_submit.m_inputFile = node->m_sJobInCoord;
    plan.m_submit.m_nParallel = aliases.m_nProc * aliases.m_nThread;
    plan.m_submit.m_loginID = profile->sLoginID;
    plan.m_submit.m_remoteDir = plan.m_remoteDir;
    plan.m_submit.m_installPath = profile->sZVPath;
    plan.m_send = node->m_JobSendFiles;
    plan.m_recv = node->m_JobRecvFiles;
    // Every send and receive name must pass the same path check before any transfer uses it.
    for (const auto* files : {&plan.m_send, &plan.m_recv})
        for (const RJobFileInfo& f : *files)
            if (!IsSafePathComponent(f.m_sLocalFile) || !IsSafePathComponent(f.m_sRemoteFile)) {
                error = "the job " + sJob + " of " + sFileProj + " names an unsafe file " + f.m_sRemoteFile;
                return std::nullopt;
            }
    plan.m_getArchive = setting->m_bGetArchive;
    if (chain) {
        plan.m_localScript = std::string(kChainScriptBase) + ".sh";
        plan.m_remoteScript = GetDefaultNameScriptFile(kChainScriptBase, ERemoteSolver::SOLVER_OTHER, queue, -1);
        plan.m_submit.m_scriptBase = kChainScriptBase;
        plan.m_statusFile = kChainStatusFile;
        // Clearing the send list makes Send upload the whole first folder.
        plan.m_send.clear();
        plan.m_localProjDir = proj.GetProjDir();
        const std::string below = node->m_sName + "/";
        if (!plan.m_remoteDir.ends_with(below)) {
            error = "the remote folder " + plan.m_remoteDir + " does not end in " + below;
            return std::nullopt;
        }
        // Example: remote folder "/work/proj/A/" for node "A" gives the project folder
        // "/work/proj/".
        plan.m_remoteProjDir = plan.m_remoteDir.substr(0, plan.m_remoteDir.size() - below.size());
        plan.m_chainArgs.assign(command.begin() + 1, command.end());
        for (size_t i = 4; i < command.size(); i += 3) {
            aliases.m_workDir = command[i];
            // Each later folder gets its remote path from the same aliases, with only the work
            // folder changed.
            plan.m_laterDirs.emplace_back(proj.GetAbsPathWorkDir(command[i]), profile->GetRemoteWorkDirProj(aliases));
        }
    }
    return plan;
}

std::string ChainScriptText(const RRemoteJobPlan& plan)
{
    std::string text;
    for (const std::string& line : GetRemoteScriptHeader(plan.m_profile.GetQueue())) text += line + "\n";
    // Up from the first folder to the project folder, where the runner is.
    std::string up;
    // One "../" per "/" in the part below the project folder; "A/" gives "../".
    for (char c : plan.m_remoteDir.substr(plan.m_remoteProjDir.size()))
        if (c == '/') up += "../";
    // The status path is made absolute before the cd, so the runner's result lands in the first
    // folder, where Poll reads it.
    text += "status=\"$(pwd)\"/" + ShellQuote(plan.m_statusFile) + "\n";
    text += "echo RUN > \"$status\"\n";
    text += "cd " + up + " || exit 1\n";
    text += std::string("if bash ./") + kSeqJobScript;
    for (const std::string& arg : plan.m_chainArgs) text += " " + ShellQuote(arg);
    // The runner's exit status decides between END and ABORT.
    text += "; then\n  echo END > \"$status\"\nelse\n  echo ABORT > \"$status\"\nfi\n";
    return text;
}

bool FollowRemoteProjJob(const std::string& sFileProj, const RRemoteJobPlan& plan, const RRemoteFollowOptions& options)
{
    // The follower and its session last only for this call.
    return TFollower(sFileProj, plan, options).Run();
}
