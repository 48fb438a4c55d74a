#include "jobs/ProjJob.h"
#include "jobs/JMQueue.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProjJobStatus.h"
#include "model/Message.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

std::optional<RProjJob> CreateProjJob(TProj& proj, ERemoteSolver solver, const std::string& sOption,
                                      const RSpotJobSetting& setting,
                                      const std::function<bool(const std::string&, RSaveProjResult&)>& writeFiles)
{
    const std::string workDir = proj.GetWorkDirNew(solver, sOption, setting.m_sPrefix);
    const std::string jobName = proj.GetNextJobName();
    std::error_code ec;
    if (workDir.empty() || jobName.empty() || !fs::create_directories(workDir, ec)) {
        if (!workDir.empty()) ShowMessage("ERROR: Cannot create " + workDir, EMsgType::Error);
        return std::nullopt;
    }
    RSaveProjResult files;
    // The counter moved on in memory only: reading the file back undoes it.
    const auto undo = [&]() -> std::optional<RProjJob> {
        fs::remove_all(workDir, ec);
        proj.ReadFile(proj.GetFileProj());
        return std::nullopt;
    };
    if (!writeFiles(workDir, files)) return undo();
    if (!proj.UpdateProj(workDir, "", sOption, solver)) return undo();
    TWorkDirNode* node = proj.GetWorkDirNode(workDir);
    node->InitForJob(setting.IsLocal(), jobName, 0, files, {}, {}, setting.m_sDescInit);
    proj.SetSpotJobSetting(jobName, setting);
    if (!proj.SaveFile()) return undo();
    return RProjJob{workDir, jobName};
}

bool StartProjJob(const TProj& proj, const RProjJob& job, int nProc, bool viaJM)
{
    if (viaJM) return ExecJM(nProc, proj.GetFileProj(), job.m_jobName);
    std::string error;
    const std::string script = GetProjJobScript(proj.GetFileProj(), job.m_jobName, error);
    if (script.empty() || !SetProjJobStatus(proj.GetFileProj(), job.m_jobName, "run", error)) {
        ShowMessage("ERROR: " + error, EMsgType::Error);
        return false;
    }
    // The script changes to its own folder; its end is written back when the
    // process ends, also after the window that started it closed the project.
    std::thread([script, file = proj.GetFileProj(), name = job.m_jobName] {
        int exitCode = -1;
        const ERunProcess result = RunProcessArgv({"/bin/bash", script}, 0, "Run Simulation", 0, exitCode);
        std::string ignored;
        SetProjJobStatus(file, name, result == RUNPROCESS_FINISHED && exitCode == 0 ? "end" : "abort", ignored);
    }).detach();
    return true;
}

std::optional<std::string> WaitProjJob(const std::string& sFileProj, const std::string& sJob, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        TProj proj;
        std::optional<TProjLock> lock = TProjLock::Take(sFileProj, TProj::kLockTimeout, TProjLock::EMode::Shared);
        if (lock && proj.ReadFile(sFileProj)) {
            for (const TWorkDirNode* node : proj.GetRootNode().GetAllNodes())
                if (node->m_sJobName == sJob && (node->m_sJobStatus == "end" || node->m_sJobStatus == "abort"))
                    return node->m_sJobStatus;
        }
        lock.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}
