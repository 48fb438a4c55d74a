/*
 * Creates, starts and waits for project jobs, with the project file and its lock as the only state
 * they share. CreateProjJob takes the exclusive lock and rereads the file. It then makes a new
 * folder, lets the caller's callback fill it, registers the folder and its job, and saves under
 * the same lock; any failure removes the folder and rereads the file. StartProjJob either hands
 * the job to the job manager or marks it "run", spawns bash on it, and leaves a detached thread to
 * record "end" or "abort". WaitProjJob polls the file under a shared lock until every folder of
 * the job shows a final state.
 */
#include "jobs/ProjJob.h"
#include "jobs/JMQueue.h"
#include "jobs/ProjJobStatus.h"
#include "model/Message.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so that the script inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

std::optional<RProjJob> CreateProjJob(TProj& proj, ERemoteSolver solver, const std::string& sOption,
                                      const RSpotJobSetting& setting,
                                      const std::function<bool(const std::string&, RSaveProjResult&)>& writeFiles,
                                      const RProjJobPlace& place)
{
    // The job manager may have written states since the project was read:
    // the new folder joins the file as it is now, under its lock.
    const std::optional<TProjLock> lock = TProjLock::Take(proj.GetFileProj(), TProj::kLockTimeout);
    // Nothing has been created yet, so reporting is all there is to undo.
    if (!lock) {
        ShowMessage("ERROR: The project file " + proj.GetFileProj() + " is locked by another program.", EMsgType::Error);
        return std::nullopt;
    }
    if (!proj.ReadFile(proj.GetFileProj())) return std::nullopt;
    const std::string workDir = proj.GetWorkDirNew(solver, sOption, setting.m_sPrefix);
    // An empty m_jobName asks the project for a fresh name; a given name adds this folder as a
    // further step of that existing job.
    const std::string jobName = place.m_jobName.empty() ? proj.GetNextJobName() : place.m_jobName;
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so an existing folder
    // counts as a failure and is never reused.
    if (workDir.empty() || jobName.empty() || !fs::create_directories(workDir, ec)) {
        if (!workDir.empty()) ShowMessage("ERROR: Cannot create " + workDir, EMsgType::Error);
        // Same rollback as undo below, with no folder to remove yet.
        proj.ReadFile(proj.GetFileProj());
        return std::nullopt;
    }
    RSaveProjResult files;
    // The counter moved on in memory only: reading the file back undoes it.
    const auto undo = [&]() -> std::optional<RProjJob> {
        // The error_code overload keeps a failed removal from throwing; ec is simply overwritten.
        fs::remove_all(workDir, ec);
        proj.ReadFile(proj.GetFileProj());
        return std::nullopt;
    };
    // writeFiles fills files, which InitForJob uses below and whose m_sRemoteScript is kept out of
    // the list sent to a remote job.
    if (!writeFiles(workDir, files)) return undo();
    if (!proj.UpdateProj(workDir, place.m_parentWorkDir, sOption, solver)) return undo();
    // A remote job takes everything its set-up wrote; the script travels
    // under the name its queue system wants.
    std::vector<std::string> send;
    // For a local job, send stays empty.
    if (!setting.IsLocal())
        for (const auto& entry : fs::directory_iterator(workDir, ec))
            if (entry.is_regular_file() && entry.path().filename() != files.m_sRemoteScript)
                send.push_back(entry.path().string());
    // directory_iterator has no defined order; sorting makes the list the same on every run.
    std::sort(send.begin(), send.end());
    TWorkDirNode* node = proj.GetWorkDirNode(workDir);
    if (!node->InitForJob(setting.IsLocal(), jobName, place.m_jobOrder, files, send, {}, setting.m_sDescInit)) return undo();
    proj.SetSpotJobSetting(jobName, setting);
    // Saving with the lock taken at the top means no other writer could change the file between
    // the reread and this save.
    if (!proj.SaveFileUnderLock(*lock)) return undo();
    return RProjJob{workDir, jobName};
}

bool StartProjJob(const TProj& proj, const RProjJob& job, int nProc, bool viaJM)
{
    // nProc reaches only the job manager; the direct start below ignores it.
    if (viaJM) return ExecJM(nProc, proj.GetFileProj(), job.m_jobName);
    std::string error;
    const std::vector<std::string> command = GetProjJobCommand(proj.GetFileProj(), job.m_jobName, error);
    // The state is set to "run" before spawning, so the waiting thread's "end" or "abort" is
    // always written after it.
    if (command.empty() || !SetProjJobStatus(proj.GetFileProj(), job.m_jobName, "run", error)) {
        ShowMessage("ERROR: " + error, EMsgType::Error);
        return false;
    }
    // The script changes to its own folder and runs in a process group of its
    // own. A thread of ours waits for it (not the process runner, whose wait
    // hook belongs to the window's thread) and writes its end back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id, so the script leads a new process group.
    posix_spawnattr_setpgroup(&attr, 0);
    // Its output goes where the job manager would put it.
    const fs::path folder = fs::path(command.front()).parent_path();
    const std::string out = (folder / "remotejob_stdout.txt").string(), err = (folder / "remotejob_stderr.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // stdin comes from /dev/null, and O_TRUNC makes each start overwrite the previous output.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Naming bash explicitly means the script file needs no execute permission.
    std::vector<std::string> args{"/bin/bash"};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // The argv pointers point into args, which must stay alive until posix_spawn returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, hence strerror(failed) below.
    const int failed = posix_spawn(&pid, args.front().c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed) {
        // The state was already "run", so it is moved to a final state rather than left showing a
        // job that never started.
        SetProjJobStatus(proj.GetFileProj(), job.m_jobName, "abort", error);
        ShowMessage("ERROR: Failed to create process (" + std::string(std::strerror(failed)) + ")", EMsgType::Error);
        return false;
    }
    // The detached thread captures copies of the file and job names, not proj, so it needs nothing
    // of the caller's once this function returns.
    std::thread([pid, file = proj.GetFileProj(), name = job.m_jobName] {
        int status = 0;
        // Only a normal exit with code 0 counts as "end". A signal, a nonzero code or a failed
        // waitpid give "abort", which SetProjJobStatus still turns into "end" when .STATUS reads
        // END.
        const bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::string ignored;
        // This thread has no one to report an error to.
        SetProjJobStatus(file, name, ok ? "end" : "abort", ignored);
    }).detach();
    return true;
}

std::optional<std::string> WaitProjJob(const std::string& sFileProj, const std::string& sJob, int timeoutSeconds)
{
    // A timeoutSeconds of 0 or less skips the loop and gives nullopt at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // A fresh TProj each round keeps nothing from the previous read.
        TProj proj;
        // Shared mode lets readers overlap and waits only while a writer holds the lock.
        std::optional<TProjLock> lock = TProjLock::Take(sFileProj, TProj::kLockTimeout, TProjLock::EMode::Shared);
        if (lock && proj.ReadFile(sFileProj)) {
            bool found = false, done = true, aborted = false;
            for (const TWorkDirNode* node : proj.GetRootNode().GetAllNodes()) {
                if (node->m_sJobName != sJob || !node->m_ParentNode) continue;
                found = true;
                done = done && (node->m_sJobStatus == "end" || node->m_sJobStatus == "abort");
                aborted = aborted || node->m_sJobStatus == "abort";
            }
            // An unknown job (found stays false) keeps polling until the deadline instead of
            // failing early.
            if (found && done) return aborted ? "abort" : "end";
        }
        // The lock is dropped before sleeping so that writers are not held up for the 200 ms
        // pause.
        lock.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}
